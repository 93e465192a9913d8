// The probe-name tree: paths, full names and the prefix search of the probe browser.
#include "korvan2utils/probes/Probe.h"

#include "korvan2utils/probes/ProbeProxy.h"

#include <cstring>
#include <string>

namespace Korvan
{
namespace Utils
{

namespace
{

// Up to this many children a node is scanned for a name; past it, it keeps an index of its children.
const int ScannedChildren = 8;

// The index keeps the first child of a name, which a scan in creation order finds.
void AddToIndex(HashMap<NameKey, Probe*>* index, Probe* child)
{
    Probe*& first = (*index)[NameKey(child->GetName())];
    if (!first)
        first = child;
}

} // namespace

Probe::Probe() : index(0), parent(nullptr), childIndex(nullptr) {}

Probe::Probe(String name, int index) : name(name), index(index), parent(nullptr), childIndex(nullptr) {}

Probe::~Probe()
{
    // The index's keys view the children's names.
    delete childIndex;
    for (int i = 0; i < children.GetCount(); ++i)
        delete children[i];
}

void Probe::AddChild(Probe* child)
{
    children.Add(child);
    child->parent = this;
    if (childIndex)
        AddToIndex(childIndex, child);
    else if (children.GetCount() > ScannedChildren)
    {
        childIndex = new HashMap<NameKey, Probe*>(5);
        for (int i = 0; i < children.GetCount(); ++i)
            AddToIndex(childIndex, children[i]);
    }
}

Probe* Probe::FindChild(const String& part) const
{
    if (childIndex)
    {
        Probe* found = nullptr;
        childIndex->TryGetValue(NameKey(part), found);
        return found;
    }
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
    const Probe* root = ProbeProxy::GetGlobal()->GetRoot();
    if (name.GetLength() == 0)
        return String();
    // Each node's name and the dot before it, written from this node's end of the text backwards.
    int length = -1;
    const Probe* top = this;
    for (const Probe* node = this; node; node = node->parent)
    {
        length += node->name.GetLength() + 1;
        top = node;
    }
    if (top != root)
        return String();
    std::string text(length, '.');
    int end = length;
    for (const Probe* node = this; node != root; node = node->parent)
    {
        end -= node->name.GetLength();
        std::memcpy(&text[end], node->name.GetCString(), node->name.GetLength());
        --end;
    }
    return String(text.data(), length);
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
