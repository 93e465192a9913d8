// The probe-name tree: paths, full names and the prefix search of the probe browser.
#include "korvan2utils/probes/Probe.h"

#include "korvan2utils/probes/ProbeProxy.h"

namespace Korvan
{
namespace Utils
{

Probe::Probe() : index(0) {}

Probe::Probe(String name, int index) : name(name), index(index) {}

Probe::~Probe()
{
    for (int i = 0; i < children.GetCount(); ++i)
        delete children[i];
}

Probe* Probe::FindChild(const String& part)
{
    for (int i = 0; i < children.GetCount(); ++i)
    {
        if (children[i]->name == part)
            return children[i];
    }
    return nullptr;
}

String Probe::GetPath(Probe* target)
{
    if (target == this)
        return name;
    for (int i = 0; i < children.GetCount(); ++i)
    {
        String path = children[i]->GetPath(target);
        if (path.GetLength() > 0)
            return name + String(".") + path;
    }
    return String();
}

String Probe::GetFullName()
{
    return ProbeProxy::GetGlobal()->GetRoot()->GetPath(this);
}

void Probe::FindByPrefix(String prefix, Array<Probe*>* out)
{
    Array<String> parts;
    prefix.Split('.', parts);
    Probe* node = this;
    for (int i = 0; i < parts.GetCount(); ++i)
    {
        Probe* next = nullptr;
        for (int j = 0; j < node->children.GetCount(); ++j)
        {
            if (node->children[j]->name.StartsWith(parts[i]))
            {
                next = node->children[j];
                break;
            }
        }
        if (!next)
            return;
        node = next;
    }
    out->Add(node);
}

} // namespace Utils
} // namespace Korvan
