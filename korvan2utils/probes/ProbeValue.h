// ProbeValue: a handle bound once, by name, to one probe, read as float or int by index afterwards.
#pragma once

#include "korvan/core/Exception.h"
#include "korvan/core/String.h"
#include "korvan2utils/probes/ProbeProxy.h"

namespace Korvan
{
namespace Utils
{

// Binds a probe name to an index once, so later reads and writes reach the proxy's values without
// a name lookup. Handles on one name share one value, since the float lives in the proxy. A bound
// handle holds a reference on its proxy; a default-constructed one throws on access until a bound
// one is assigned to it.
template <class T> class ProbeValue
{
public:
    ProbeValue() {}

    ProbeValue(String name) : proxy(ProbeProxy::GetGlobal())
    {
        proxy->AddRef();
        index = proxy->GetIndex(name);
    }

    ProbeValue(const char* name) : ProbeValue(String(name)) {}

    ProbeValue(ProbeProxy* proxy, String name) : proxy(proxy)
    {
        if (!proxy)
            throw Exception("No Global ProbeProxy");
        proxy->AddRef();
        index = proxy->GetIndex(name);
    }

    ProbeValue(const ProbeValue& other) : proxy(other.proxy), index(other.index)
    {
        if (proxy)
            proxy->AddRef();
    }

    ProbeValue& operator=(const ProbeValue& other)
    {
        // Taking the new reference before dropping the old one keeps the proxy alive when both are
        // the same.
        if (other.proxy)
            other.proxy->AddRef();
        if (proxy)
            proxy->Release();
        proxy = other.proxy;
        index = other.index;
        return *this;
    }

    virtual ~ProbeValue()
    {
        if (proxy)
            proxy->Release();
    }

    // An int probe reads the float truncated toward zero.
    T GetValue() const
    {
        if (!proxy)
            throw Exception("PValue::GetValue: Uninitalized Probe");
        return static_cast<T>(proxy->GetValue(index));
    }

    T Get() const { return GetValue(); }

    void SetValue(T value)
    {
        if (!proxy)
            throw Exception("PValue::GetValue: Uninitalized Probe");
        // Values are stored as float, so an int beyond 2^24 may be rounded: 16777217 reads back as
        // 16777216.
        proxy->SetValue(index, static_cast<float>(value));
    }

private:
    ProbeProxy* proxy = nullptr;
    int index = 0;
};

} // namespace Utils
} // namespace Korvan
