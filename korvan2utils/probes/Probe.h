// One node of the probe-name tree: one '.'-separated part of a name, the index of its value, its children.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/HashMap.h"
#include "korvan/core/String.h"
#include "korvan2utils/probes/NameKey.h"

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
    // In their order of creation.
    const Array<Probe*>& GetChildren() const { return children; }
    // Appends a child, which then belongs to this node.
    void AddChild(Probe* child);
    // The first child of that name, or null.
    Probe* FindChild(const String& part) const;

    // The dotted path from this node down to the target (this node's own name for itself), empty when the
    // target is not below it or has an empty name. Neither this, full names nor freeing the tree go a call
    // deeper for each part of a name: a name may have very many.
    String GetPath(Probe* target);
    // The path from the global probe proxy's root: it starts with '.' because the root's name is empty. It
    // is the path GetPath gives from that root: empty for a node outside the root's tree, and for one whose
    // own name is empty, whose path the search takes for none.
    String GetFullName();
    // Appends the node reached by following, for each '.'-separated part of the prefix, the first child
    // whose name starts with that part; appends nothing when some part finds no child.
    void FindByPrefix(String prefix, Array<Probe*>* out);

private:
    String name;
    int index;
    Array<Probe*> children;
    // The node this one is a child of; null for the root. Full names are read upwards along it: searching
    // the whole tree from the root for each (saving the links of many probes) cost the square of their
    // count.
    Probe* parent;
    // The first child of each name, once there are more children than a scan finds quickly: a node of many
    // children (the tracks of one group under the group's probe) would otherwise be scanned for each new
    // name, which made making its probes cost the square of their count. Null until then.
    HashMap<NameKey, Probe*>* childIndex;
};

} // namespace Utils
} // namespace Korvan
