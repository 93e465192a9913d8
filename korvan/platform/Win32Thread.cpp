// Threads on the platform's thread calls.
#include "korvan/platform/Win32Thread.h"

#include "korvan/core/Exception.h"

namespace Korvan
{

Win32Thread::Win32Thread(ThreadFunction function, void* parameter) : handle(nullptr), id(0)
{
    handle = CreateThread(nullptr, 0, function, parameter, CREATE_SUSPENDED, &id);
    // The owner (the audio outlet) would otherwise learn of it only when waiting for the thread fails.
    if (!handle)
        throw Exception("Unable to create thread");
}

Win32Thread::~Win32Thread()
{
    if (handle)
        CloseHandle(handle);
}

int Win32Thread::Start()
{
    return Resume();
}

int Win32Thread::Suspend()
{
    return handle ? (int)SuspendThread(handle) : -1;
}

int Win32Thread::Resume()
{
    return handle ? (int)ResumeThread(handle) : -1;
}

int Win32Thread::Kill()
{
    if (!handle)
        return FALSE;
    TerminateThread(handle, 0);
    BOOL closed = CloseHandle(handle);
    // Closed once: neither a second Kill nor the destructor touches the handle again.
    handle = nullptr;
    return closed;
}

bool Win32Thread::Wait(int milliseconds)
{
    if (!handle)
        return false;
    return WaitForSingleObject(handle, (DWORD)milliseconds) == WAIT_OBJECT_0;
}

} // namespace Korvan
