// One node of the probe-name tree: one '.'-separated part of a name, the index of its value, its children.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/String.h"

namespace Korvan
{
namespace Utils
{

class Probe
{
public:
    // The root: an empty name and no value of its own.
    Probe();
    Probe(String name, int index);
    // Children belong to their parent; the proxy deletes the root.
    ~Probe();

    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    const String& GetName() const { return name; }
    int GetIndex() const { return index; }
    void SetIndex(int index) { this->index = index; }
    Array<Probe*>& GetChildren() { return children; }
    // The first child of that name, or null.
    Probe* FindChild(const String& part);

    // The dotted path from this node down to the target, empty when the target is not below it.
    String GetPath(Probe* target);
    // The path from the global probe proxy's root: it starts with '.' because the root's name is empty.
    String GetFullName();
    // Appends the node reached by following, for each '.'-separated part of the prefix, the first child
    // whose name starts with that part; appends nothing when some part finds no child.
    void FindByPrefix(String prefix, Array<Probe*>* out);

private:
    String name;
    int index;
    Array<Probe*> children;
};

} // namespace Utils
} // namespace Korvan
