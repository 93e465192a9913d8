// The probe proxy: lookup by name through the hash map, creation of the tree nodes, values by index.
#include "korvan2utils/probes/ProbeProxy.h"

#include "korvan/core/Exception.h"

namespace Korvan
{
namespace Utils
{

ProbeProxy* ProbeProxy::global = nullptr;

ProbeProxy::ProbeProxy() : root(new Probe()), probes(6)
{
    if (!global)
        global = this;
}

ProbeProxy::~ProbeProxy()
{
    if (global == this)
        global = nullptr;
    delete root;
}

ProbeProxy* ProbeProxy::GetGlobal()
{
    if (!global)
        throw Exception("No Global ProbeProxy");
    return global;
}

void ProbeProxy::SetGlobal()
{
    global = this;
}

Probe* ProbeProxy::GetProbe(String name)
{
    if (name.GetLength() > 0 && name.GetChar(0) == '.')
        name = name.SubString(1, name.GetLength() - 1);
    Probe* found = nullptr;
    if (probes.TryGetValue(NameKey(name), found))
        return found;

    int index = values.Add(0.0f);
    names.Add(name);
    Array<String> parts;
    name.Split('.', parts);
    Probe* node = root;
    for (int i = 0; i < parts.GetCount(); ++i)
    {
        Probe* child = node->FindChild(parts[i]);
        if (!child)
        {
            child = new Probe(parts[i], 0);
            node->AddChild(child);
        }
        node = child;
    }
    node->SetIndex(index);
    // Not there, as the lookup above found; the key views the name as the list of names keeps it.
    probes[NameKey(names[index])] = node;
    return node;
}

int ProbeProxy::GetIndex(String name)
{
    return GetProbe(name)->GetIndex();
}

int ProbeProxy::GetCount() const
{
    return values.GetCount();
}

void ProbeProxy::CheckIndex(int index) const
{
    if (index < 0 || index >= values.GetCount())
        throw Exception(String("ProbeProxy: No probe with index ") + String(index));
}

void ProbeProxy::SetValue(int index, float value)
{
    CheckIndex(index);
    values[index] = value;
}

float ProbeProxy::GetValue(int index) const
{
    CheckIndex(index);
    return values[index];
}

String ProbeProxy::GetName(int index) const
{
    CheckIndex(index);
    return names[index];
}

void ProbeProxy::Reset()
{
    for (int i = 0; i < values.GetCount(); ++i)
        values[i] = 0.0f;
}

} // namespace Utils
} // namespace Korvan
