// ProbeVector: a vector whose components are the probes name.x, name.y, name.z (and name.w).
#pragma once

#include "korvan/core/Exception.h"
#include "korvan/core/String.h"
#include "korvan2utils/probes/ProbeProxy.h"

namespace Korvan
{
namespace Utils
{

// Reads a vector whose components are separate scalar probes: construction looks up one index per
// component, and a read builds a new V from the current values. A component set by its own name
// therefore shows up in the next read. While bound, it holds a reference on the proxy; unbound, it
// throws when read.
template <class V, int N> class ProbeVector
{
    static_assert(N == 3 || N == 4, "a probe vector has three or four components");

public:
    ProbeVector() {}

    ProbeVector(String name) : proxy(ProbeProxy::GetGlobal())
    {
        proxy->AddRef();
        static const char* const suffixes[4] = {".x", ".y", ".z", ".w"};
        // With N = 3 the name "cam" binds cam.x, cam.y and cam.z; cam.w is neither looked up nor
        // created.
        for (int i = 0; i < N; ++i)
            indices[i] = proxy->GetIndex(name + String(suffixes[i]));
    }

    ProbeVector(const char* name) : ProbeVector(String(name)) {}

    ProbeVector(const ProbeVector& other) : proxy(other.proxy)
    {
        for (int i = 0; i < N; ++i)
            indices[i] = other.indices[i];
        if (proxy)
            proxy->AddRef();
    }

    ProbeVector& operator=(const ProbeVector& other)
    {
        if (other.proxy)
            other.proxy->AddRef();
        if (proxy)
            proxy->Release();
        proxy = other.proxy;
        for (int i = 0; i < N; ++i)
            indices[i] = other.indices[i];
        return *this;
    }

    virtual ~ProbeVector()
    {
        if (proxy)
            proxy->Release();
    }

    V GetValue() const
    {
        if (!proxy)
            throw Exception("PVector::GetValue: Uninitalized Probe");
        // The branch not taken is discarded at compile time, so V needs only the constructor that
        // takes N floats.
        if constexpr (N == 3)
            return V(proxy->GetValue(indices[0]), proxy->GetValue(indices[1]), proxy->GetValue(indices[2]));
        else
            return V(proxy->GetValue(indices[0]), proxy->GetValue(indices[1]), proxy->GetValue(indices[2]),
                     proxy->GetValue(indices[3]));
    }

    V Get() const { return GetValue(); }

private:
    ProbeProxy* proxy = nullptr;
    int indices[N] = {};
};

} // namespace Utils
} // namespace Korvan
