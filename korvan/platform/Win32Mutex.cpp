// Mutexes on the platform's mutex calls.
#include "korvan/platform/Win32Mutex.h"

#include "korvan/core/Exception.h"

namespace Korvan
{

// Wraps an unnamed kernel mutex, created without an owner, so that Lock waits for it with a time
// limit and Unlock, called on the owning thread, gives it back.
Win32Mutex::Win32Mutex() : handle(CreateMutexA(nullptr, FALSE, nullptr))
{
    if (!handle)
        throw Exception("Unable to create mutex");
}

Win32Mutex::~Win32Mutex()
{
    CloseHandle(handle);
}

bool Win32Mutex::Lock(int milliseconds)
{
    // A value of -1 converts to INFINITE and waits without limit.
    DWORD result = WaitForSingleObject(handle, (DWORD)milliseconds);
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

int Win32Mutex::Unlock()
{
    return ReleaseMutex(handle);
}

} // namespace Korvan
