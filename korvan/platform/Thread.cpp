// Thread creation and sleeping.
#include "korvan/platform/Thread.h"

#include "compat/win32/windows.h"
#include "korvan/platform/Win32Thread.h"

namespace Korvan
{

// Supplies the Win32 implementation behind the portable thread handle.
Thread* Thread::Create(ThreadFunction function, void* parameter)
{
    return new Win32Thread(function, parameter);
}

// A value of -1 becomes INFINITE, a sleep without end.
void Thread::Sleep(int milliseconds)
{
    ::Sleep((DWORD)milliseconds);
}

Thread::~Thread() {}

} // namespace Korvan
