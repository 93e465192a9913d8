// Mutex creation.
#include "korvan/platform/Mutex.h"

#include "korvan/platform/Win32Mutex.h"

namespace Korvan
{

Mutex* Mutex::Create()
{
    return new Win32Mutex();
}

Mutex::~Mutex() {}

} // namespace Korvan
