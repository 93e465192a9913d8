// An owning handle that holds exactly one reference to an Object-derived instance.
#pragma once

#include "korvan/core/Exception.h"

namespace Korvan
{

template <class T> class Managed
{
public:
    Managed() : pointer(nullptr) {}
    // Takes over the reference that comes with the pointer.
    Managed(T* pointer) : pointer(pointer) {}
    ~Managed()
    {
        if (pointer)
            pointer->Release();
    }

    // Handles are not copied; moving one (an array of handles growing) hands the object over.
    Managed(const Managed&) = delete;
    Managed& operator=(const Managed&) = delete;
    Managed(Managed&& other) noexcept : pointer(other.pointer) { other.pointer = nullptr; }
    Managed& operator=(Managed&& other) noexcept
    {
        if (this != &other)
        {
            T* old = pointer;
            pointer = other.pointer;
            other.pointer = nullptr;
            if (old)
                old->Release();
        }
        return *this;
    }

    // Takes over the new pointer's reference, then lets go of the old object. The old one goes last,
    // since it may own the new one; assigning the pointer already held comes with a further reference,
    // which the handle gives back so that it still holds exactly one.
    Managed& operator=(T* newPointer)
    {
        T* old = pointer;
        pointer = newPointer;
        if (old)
            old->Release();
        return *this;
    }

    T* operator->() const
    {
        if (!pointer)
            throw Exception("Managed nullpointer access attempt");
        return pointer;
    }

    T* Get() const { return pointer; }
    bool IsValid() const { return pointer != nullptr; }

private:
    T* pointer;
};

} // namespace Korvan
