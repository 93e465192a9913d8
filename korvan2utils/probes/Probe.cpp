// The probe-name tree: paths, full names and the prefix search of the probe browser.
#include "korvan2utils/probes/Probe.h"

#include "korvan2utils/probes/ProbeProxy.h"

#include <cstring>
#include <string>
#include <utility>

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
    // Every node below, each emptied of its children before it goes: freeing them child by child would
    // go one call deeper for each part of a name, and a name of very many parts would run off the stack.
    Array<Probe*> below = std::move(children);
    while (below.GetCount() > 0)
    {
        Probe* node = below.Pop();
        for (int i = 0; i < node->children.GetCount(); ++i)
            below.Add(node->children[i]);
        node->children.Clear();
        delete node;
    }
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
    // The path is the one a search of the children in order would find, read upwards from the target
    // along its parents rather than searched for level by level (which goes a call deeper for each part).
    // A search takes an empty path for none, so a target of an empty name has none.
    if (!target || target->name.GetLength() == 0)
        return String();
    int length = -1;
    const Probe* node = target;
    for (; node && node != this; node = node->parent)
        length += node->name.GetLength() + 1;
    if (!node)
        return String();
    length += name.GetLength() + 1;
    std::string text(length, '.');
    int end = length;
    for (node = target; node; node = node == this ? nullptr : node->parent)
    {
        end -= node->name.GetLength();
        std::memcpy(&text[end], node->name.GetCString(), node->name.GetLength());
        --end;
    }
    return String(text.data(), length);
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
