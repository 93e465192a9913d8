// Resource: a value handle on an asset of the resource proxy (or on an object wrapped directly), holding one
// reference to the object and one to the proxy it asks.
#pragma once

#include "korvan/core/Exception.h"
#include "korvan/core/String.h"
#include "korvan2utils/resources/ResourceProxy.h"

namespace Korvan
{
namespace Utils
{

// Asks the proxy for an object by type and descriptor, keeps the reference it gets back and
// releases it with the handle. A handle built from a raw object has no proxy or descriptor, and
// one without a proxy gains the global proxy at its first descriptor assignment. Copies share the
// same object. Get throws when there is none, so code that can do without the asset tests IsValid
// first.
template <class T, ResourceType type> class Resource
{
public:
    Resource() {}

    Resource(const char* descriptor) : Resource(String(descriptor)) {}

    Resource(String descriptor) : proxy(ResourceProxy::GetGlobal()), descriptor(descriptor)
    {
        // Taken before the load and given back in the catch, because the destructor does not run
        // for a handle whose constructor throws.
        proxy->AddRef();
        try
        {
            // The proxy's Get already returns a reference for the caller, so none is added here.
            // The unchecked cast relies on the services for `type` producing a T.
            object = static_cast<T*>(proxy->Get(type, descriptor));
        }
        catch (...)
        {
            proxy->Release();
            throw;
        }
    }

    Resource(ResourceProxy* proxy, String descriptor) : proxy(proxy), descriptor(descriptor)
    {
        proxy->AddRef();
        try
        {
            object = static_cast<T*>(proxy->Get(type, descriptor));
        }
        catch (...)
        {
            proxy->Release();
            throw;
        }
    }

    Resource(T* object) : object(object)
    {
        if (object)
            object->AddRef();
    }

    Resource(const Resource& other) : proxy(other.proxy), descriptor(other.descriptor), object(other.object)
    {
        if (proxy)
            proxy->AddRef();
        if (object)
            object->AddRef();
    }

    ~Resource()
    {
        if (object)
            object->Release();
        if (proxy)
            proxy->Release();
    }

    // Taken by value, so assigning a handle to itself works on a copy that holds its own references.
    Resource& operator=(Resource other)
    {
        if (object)
            object->Release();
        if (proxy)
            proxy->Release();
        proxy = other.proxy;
        if (proxy)
        {
            proxy->AddRef();
            descriptor = other.descriptor;
        }
        object = other.object;
        if (object)
            object->AddRef();
        return *this;
    }

    Resource& operator=(const char* descriptor) { return *this = String(descriptor); }

    Resource& operator=(String descriptor)
    {
        if (!proxy)
        {
            proxy = ResourceProxy::GetGlobal();
            proxy->AddRef();
        }
        // Loaded before the old object is released, so a load that throws leaves the handle's
        // object and descriptor as they were.
        T* loaded = static_cast<T*>(proxy->Get(type, descriptor));
        if (object)
            object->Release();
        object = loaded;
        this->descriptor = descriptor;
        return *this;
    }

    void Check() const
    {
        if (!object)
            throw Exception("Accessing uninitialized resource");
    }

    T* Get() const
    {
        Check();
        return object;
    }

    bool IsValid() const { return object != nullptr; }

    // Compares objects, not descriptors: two empty handles are equal, and so are handles whose
    // different descriptors led to one object.
    bool operator==(const Resource& other) const { return object == other.object; }
    bool operator!=(const Resource& other) const { return object != other.object; }

private:
    ResourceProxy* proxy = nullptr;
    String descriptor;
    T* object = nullptr;
};

} // namespace Utils
} // namespace Korvan
