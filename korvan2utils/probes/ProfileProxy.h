// The profile proxy: times nested, named sections of code and publishes the times as probes.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/core/Stack.h"
#include "korvan/core/String.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/probes/ProbeValue.h"

namespace Korvan
{
namespace Utils
{

class ProfileProxy : public Object
{
public:
    // One open section: its full dotted name, whether its time adds up, and when it began (seconds).
    struct ActiveProfile
    {
        String name;
        bool accumulate = false;
        double start = 0.0;
    };

    // Uses the global probe proxy.
    ProfileProxy();
    explicit ProfileProxy(ProbeProxy* probes);
    // Begins the named section at once.
    ProfileProxy(ProbeProxy* probes, String name);
    ~ProfileProxy() override;

    static ProfileProxy* GetGlobal();
    void SetGlobal();

    // A section whose time replaces its probe's value.
    void Begin(String name);
    // A section whose time is added to its probe's value.
    void BeginAccumulate(String name);
    // Closes the innermost section, writes its time and returns a handle on its probe.
    ProbeValue<float> End();

private:
    ProfileProxy(const ProfileProxy&) = delete;
    ProfileProxy& operator=(const ProfileProxy&) = delete;
    void Open(const String& name, bool accumulate);

    ProbeProxy* probes;
    Stack<ActiveProfile> open;

    static ProfileProxy* global;
};

} // namespace Utils
} // namespace Korvan
