// The engine's portable mutual-exclusion lock: recursive for its owning thread, with timed locking.
#pragma once

#include "korvan/core/Object.h"

namespace Korvan
{

class Mutex : public Object
{
public:
    // A new mutex, not owned. Throws "Unable to create mutex" when the system cannot make one.
    static Mutex* Create();

    virtual ~Mutex();

    // True when the caller now owns the mutex; -1 waits without limit.
    virtual bool Lock(int milliseconds) = 0;
    virtual int Unlock() = 0;
};

} // namespace Korvan
