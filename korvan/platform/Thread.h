// The engine's portable handle on an operating-system thread.
#pragma once

#include "korvan/core/Object.h"

#include <cstdint>

namespace Korvan
{

// Receives the parameter given at creation; returns the thread's exit code.
typedef uint32_t (*ThreadFunction)(void* parameter);

class Thread : public Object
{
public:
    // A new thread, created suspended: the function runs only after Start. The caller holds the
    // creation reference. Throws "Unable to create thread" when the system cannot make one.
    static Thread* Create(ThreadFunction function, void* parameter);
    // Suspends the calling thread.
    static void Sleep(int milliseconds);

    virtual ~Thread();

    virtual int Start() = 0;
    virtual int Suspend() = 0;
    virtual int Resume() = 0;
    // Ends the thread wherever it is and closes the handle; returns the result of the close.
    virtual int Kill() = 0;
    // True once the thread has ended; -1 waits without limit.
    virtual bool Wait(int milliseconds) = 0;
};

} // namespace Korvan
