// The node of the scene graph: a program run against the render state. Traversal applies the node to the
// state, lets the children traverse in order and undoes what it pushed.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Object.h"

namespace Korvan
{
namespace Utils
{

class Effect;
class State;

namespace SceneGraph
{

class Node : public Object
{
public:
    Node();
    // Removes every child, last first.
    virtual ~Node();

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The hooks through which a node kind may refuse a parent or a child; every kind accepts all.
    virtual bool CanBeChildOf(Node* parent);
    virtual bool CanHaveChild(Node* child);
    virtual bool CanHaveDescendant(Node* node);
    virtual bool CanBeDescendantOf(Node* ancestor);
    virtual int GetTypeId() = 0;
    virtual void Traverse(State* state) = 0;

    // Takes a reference on the child and becomes its parent.
    void AddChild(Node* child);
    // False when the node is not a direct child; otherwise the child loses its parent and its reference.
    bool RemoveChild(Node* child);
    void TraverseChildren(State* state);
    // Places the node in this subtree: as a child here when the hooks allow, else under the first child
    // that takes it. A node that already has a parent, this node itself or one of its ancestors is refused,
    // so the structure stays a tree.
    bool Insert(Node* node);

    Node* GetParent() const { return parent; }
    int GetChildCount() const { return children.GetCount(); }
    Node* GetChild(int index) const { return children[index]; }

protected:
    // The effect on top of the state's TargetEffect stack; throws "No TargetEffect set" without one.
    static Effect* GetTargetEffect(State* state);

private:
    Node* parent;
    Array<Node*> children;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
