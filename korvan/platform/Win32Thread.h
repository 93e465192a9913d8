// A thread of the Windows platform.
#pragma once

#include "compat/win32/windows.h"
#include "korvan/platform/Thread.h"

namespace Korvan
{

class Win32Thread : public Thread
{
public:
    // Creates the thread suspended; throws "Unable to create thread" on failure.
    Win32Thread(ThreadFunction function, void* parameter);
    // Closes the handle only: a thread still running is left to finish, never cut off where it stands.
    virtual ~Win32Thread();

    Win32Thread(const Win32Thread&) = delete;
    Win32Thread& operator=(const Win32Thread&) = delete;

    virtual int Start();
    virtual int Suspend();
    virtual int Resume();
    virtual int Kill();
    virtual bool Wait(int milliseconds);

private:
    HANDLE handle;
    DWORD id;
};

} // namespace Korvan
