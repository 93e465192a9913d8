// The system's error numbers as last-error codes and back: a code of the platform's own where there is
// one of the same meaning, an application code (APPLICATION_ERROR_MASK and the number) otherwise, so that
// every reason keeps its text.
#pragma once

#include "compat/win32/windef.h"

namespace compat
{
DWORD ErrorFromErrno(int number);
// The number whose text a code has; 0 for a code without one.
int ErrnoFromError(DWORD code);
// SetLastError of the code for the number; for the calls' FALSE returns.
BOOL FailWithErrno(int number);
} // namespace compat
