// Children, insertion and traversal of the children.
#include "korvan2utils/scenegraph/Node.h"

#include "korvan/core/Exception.h"
#include "korvan2utils/render/State.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

// Keeps a tree of reference-counted nodes: a parent owns a reference on each child, while the
// child's parent pointer is a plain back link. Insert finds a place and links through AddChild;
// RemoveChild and the destructor undo both sides.
Node::Node() : parent(nullptr) {}

Node::~Node()
{
    // From the last, without a search for each child: a root may hold many thousands of them.
    while (children.GetCount() > 0)
    {
        Node* child = children.Pop();
        // Cleared before Release, because a child referenced elsewhere outlives this node.
        child->parent = nullptr;
        child->Release();
    }
}

bool Node::CanBeChildOf(Node*)
{
    return true;
}

bool Node::CanHaveChild(Node*)
{
    return true;
}

bool Node::CanHaveDescendant(Node*)
{
    return true;
}

bool Node::CanBeDescendantOf(Node*)
{
    return true;
}

void Node::AddChild(Node* child)
{
    // Parent, ancestor and hook checks are left to Insert.
    child->AddRef();
    child->parent = this;
    children.Add(child);
}

bool Node::RemoveChild(Node* child)
{
    int index = children.IndexOf(child);
    if (index == -1)
        return false;
    children.RemoveAt(index);
    // Must precede Release, which may destroy the child.
    child->parent = nullptr;
    child->Release();
    return true;
}

void Node::TraverseChildren(State* state)
{
    for (int i = 0; i < children.GetCount(); i++)
        children[i]->Traverse(state);
}

bool Node::Insert(Node* node)
{
    if (!node || node->parent)
        return false;
    // Walking up to the root catches this node and its ancestors, which would close a cycle.
    for (Node* n = this; n; n = n->parent)
    {
        if (n == node)
            return false;
    }
    if (!CanHaveDescendant(node) || !node->CanBeDescendantOf(this))
        return false;
    if (CanHaveChild(node) && node->CanBeChildOf(this))
    {
        AddChild(node);
        return true;
    }
    // Depth first: the first child's whole subtree is tried before the second child. Each level
    // repeats the checks, so a refused descendant prunes that branch.
    for (int i = 0; i < children.GetCount(); i++)
    {
        if (children[i]->Insert(node))
            return true;
    }
    return false;
}

Effect* Node::GetTargetEffect(State* state)
{
    // A null on top counts as no effect.
    if (state->TargetEffect.IsEmpty() || !state->TargetEffect.Peek())
        throw Exception("No TargetEffect set");
    return state->TargetEffect.Peek();
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
