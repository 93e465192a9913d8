// The base of nearly every engine class: a virtual destructor and an intrusive reference count.
#pragma once

namespace Korvan
{

class Object
{
public:
    // The creator owns the first reference.
    Object() : referenceCount(1) {}
    virtual ~Object();

    void AddRef();
    // Deletes the object through its virtual destructor when the last reference goes.
    void Release();

private:
    int referenceCount;
};

} // namespace Korvan
