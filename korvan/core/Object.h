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
    // The references held right now; the resource cache reads it to see which assets only it holds.
    int GetReferenceCount() const { return referenceCount; }

private:
    int referenceCount;
};

} // namespace Korvan
