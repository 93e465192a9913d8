// A mutex of the Windows platform.
#pragma once

#include "compat/win32/windows.h"
#include "korvan/platform/Mutex.h"

namespace Korvan
{

class Win32Mutex : public Mutex
{
public:
    Win32Mutex();
    virtual ~Win32Mutex();

    Win32Mutex(const Win32Mutex&) = delete;
    Win32Mutex& operator=(const Win32Mutex&) = delete;

    // An abandoned mutex (its owner ended without unlocking) counts as locked: the caller owns it now.
    virtual bool Lock(int milliseconds);
    virtual int Unlock();

private:
    HANDLE handle;
};

} // namespace Korvan
