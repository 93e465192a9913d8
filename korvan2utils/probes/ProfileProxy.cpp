// The profile proxy: sections on a stack, named after the sections they are nested in, timed by the clock.
#include "korvan2utils/probes/ProfileProxy.h"

#include "korvan/core/Exception.h"
#include "korvan/platform/Clock.h"

namespace Korvan
{
namespace Utils
{

// Times nested sections with a stack: opening one pushes its name and start time, and End pops the
// innermost and writes the elapsed seconds to the probe of that name. Sections therefore close in
// the reverse order of opening. A proxy built while none is global becomes the global one, until
// it is destroyed or SetGlobal puts another in its place.
ProfileProxy* ProfileProxy::global = nullptr;

ProfileProxy::ProfileProxy() : probes(ProbeProxy::GetGlobal())
{
    probes->AddRef();
    if (!global)
        global = this;
}

ProfileProxy::ProfileProxy(ProbeProxy* probes) : probes(probes)
{
    if (!probes)
        throw Exception("No Global ProbeProxy");
    probes->AddRef();
    if (!global)
        global = this;
}

ProfileProxy::ProfileProxy(ProbeProxy* probes, String name) : ProfileProxy(probes)
{
    Begin(name);
}

ProfileProxy::~ProfileProxy()
{
    if (global == this)
        global = nullptr;
    probes->Release();
}

ProfileProxy* ProfileProxy::GetGlobal()
{
    if (!global)
        throw Exception("No Global ProfileProxy Set");
    return global;
}

void ProfileProxy::SetGlobal()
{
    global = this;
}

void ProfileProxy::Open(const String& name, bool accumulate)
{
    ActiveProfile profile;
    // The enclosing entry already holds its full name, so one join is enough: Draw inside
    // Frame.Scene becomes Frame.Scene.Draw.
    profile.name = open.IsEmpty() ? name : open.Peek().name + String(".") + name;
    profile.accumulate = accumulate;
    profile.start = GetClockTime();
    open.Push(profile);
}

void ProfileProxy::Begin(String name)
{
    Open(name, false);
}

void ProfileProxy::BeginAccumulate(String name)
{
    Open(name, true);
}

ProbeValue<float> ProfileProxy::End()
{
    ActiveProfile profile = open.Pop();
    ProbeValue<float> probe(probes, profile.name);
    double elapsed = GetClockTime() - profile.start;
    // The sum starts from what the probe holds, 0 for a new one: 0.25 with 0.5 elapsed becomes
    // 0.75.
    if (profile.accumulate)
        probe.SetValue(static_cast<float>(probe.GetValue() + elapsed));
    else
        probe.SetValue(static_cast<float>(elapsed));
    return probe;
}

} // namespace Utils
} // namespace Korvan
