// The probe proxy: every named sync value of the program, stored by index and arranged as a dotted tree.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/HashMap.h"
#include "korvan/core/Object.h"
#include "korvan/core/String.h"
#include "korvan2utils/probes/Probe.h"

namespace Korvan
{
namespace Utils
{

class ProbeProxy : public Object
{
public:
    ProbeProxy();
    ~ProbeProxy() override;

    static ProbeProxy* GetGlobal();
    void SetGlobal();

    // The node of that name, created (with the value 0.0) on first use; one leading '.' is ignored.
    Probe* GetProbe(String name);
    int GetIndex(String name);
    int GetCount() const;
    // Indices come from GetIndex or a node; one outside the probes throws.
    void SetValue(int index, float value);
    float GetValue(int index) const;
    String GetName(int index) const;
    void Reset();
    Probe* GetRoot() { return root; }

private:
    ProbeProxy(const ProbeProxy&) = delete;
    ProbeProxy& operator=(const ProbeProxy&) = delete;
    void CheckIndex(int index) const;

    Probe* root;
    Array<float> values;
    Array<String> names;
    // Each name a probe was made with, to its node; its keys view the texts of names, which outlives it.
    HashMap<NameKey, Probe*> probes;

    static ProbeProxy* global;
};

} // namespace Utils
} // namespace Korvan
