// Thread creation for this test program: it stands in for the platform layer's, so that the linker leaves
// that one out and every thread made through Thread::Create is a FailingWaitThread.
#include "tests/korvan2utils/audio/waitfailure/FailingWaitThread.h"

#include "compat/win32/windows.h"

namespace Korvan
{
Thread* Thread::Create(ThreadFunction function, void* parameter)
{
    return new FailingWait::FailingWaitThread(function, parameter);
}

void Thread::Sleep(int milliseconds)
{
    ::Sleep(static_cast<DWORD>(milliseconds));
}

Thread::~Thread() {}
} // namespace Korvan
