// Storing a pointer in a handle with a reference of the handle's own: assigning a Managed takes over the
// caller's reference, so setters that leave the caller its reference add one first.
#pragma once

#include "korvan/core/Managed.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

// Releases what the handle held; storing the pointer it already holds changes nothing.
template <class T, class U> void Hold(Managed<T>& handle, U* pointer)
{
    if (pointer == handle.Get())
        return;
    if (pointer)
        pointer->AddRef();
    handle = pointer;
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
