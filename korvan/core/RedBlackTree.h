// RedBlackTree: the balanced binary search tree under the ordered map, with nodes from a pool.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/core/Pool.h"
#include "korvan/core/Stack.h"

namespace Korvan
{

// Items are ordered by their less-than and found by their equality (for map pairs: by the key alone).
// Every missing child and the root's parent is the tree's own sentinel, which is black.
template <typename T> class RedBlackTree : public Object
{
public:
    struct Node
    {
        Node() : left(nullptr), right(nullptr), parent(nullptr), item(), red(false) {}

        Node* left;
        Node* right;
        Node* parent;
        T item;
        // Between calls the root is black, a red node has no red child, and every path from a node
        // down to the sentinel passes the same number of black nodes.
        bool red;
    };

    RedBlackTree() : root(nullptr), nil(new Node()), pool(256), count(0)
    {
        // The sentinel's links lead back to itself, so a step from it never meets null. Its black
        // colour comes from the Node constructor.
        nil->left = nil;
        nil->right = nil;
        nil->parent = nil;
        root = nil;
    }
    RedBlackTree(const RedBlackTree&) = delete;
    RedBlackTree& operator=(const RedBlackTree&) = delete;

    virtual ~RedBlackTree()
    {
        if (root != nil)
            DeleteSubtree(root);
        // Only now, because DeleteSubtree compares links with the sentinel, which comes from the
        // heap and not from the pool.
        delete nil;
    }

    // The node holding an item equal to item: the one found, or a new one holding a copy of item.
    Node* Insert(const T& item)
    {
        // y trails x by one step and ends as the parent of the new node, or as the sentinel when
        // the tree is empty.
        Node* y = nil;
        Node* x = root;
        while (x != nil)
        {
            if (item == x->item)
                return x;
            y = x;
            x = item < x->item ? x->left : x->right;
        }
        Node* z = pool.Allocate();
        count++;
        // A pool slot arrives with null links, but every walk stops at the sentinel, so null must
        // not remain here.
        z->parent = nil;
        z->left = nil;
        z->right = nil;
        // A red node leaves the black counts of all paths unchanged; the one rule it can break is
        // that of a red node under a red parent.
        z->red = true;
        z->item = item;
        if (y == nil)
            root = z;
        else if (item < y->item)
            y->left = z;
        else
            y->right = z;
        z->parent = y;
        // z climbs during the repair, so the new node is remembered for the caller.
        Node* inserted = z;

        // Stops at the root too, since its parent is the black sentinel. A red parent is never the
        // root, so the grandparent g is a real node.
        while (z->parent->red)
        {
            Node* p = z->parent;
            Node* g = p->parent;
            if (p == g->left)
            {
                Node* u = g->right;
                if (u->red)
                {
                    // With a red uncle, recolouring is enough here, but g may now clash with its
                    // own parent. Inserting 1, 2, 3, 4 gets here at 4: 1 and 3 turn black, 2 turns
                    // red and z moves up to 2.
                    p->red = false;
                    u->red = false;
                    g->red = true;
                    z = g;
                    continue;
                }
                // An inner grandchild is first turned into an outer one. For 3, 1, 2 the rotation
                // at 1 puts 2 above it, and the rotation at 3 below then makes 2 the top.
                if (z == p->right)
                {
                    z = p;
                    RotateLeft(z);
                }
                z->parent->red = false;
                z->parent->parent->red = true;
                RotateRight(z->parent->parent);
            }
            else
            {
                Node* u = g->left;
                if (u->red)
                {
                    p->red = false;
                    u->red = false;
                    g->red = true;
                    z = g;
                    continue;
                }
                if (z == p->left)
                {
                    z = p;
                    RotateRight(z);
                }
                z->parent->red = false;
                z->parent->parent->red = true;
                RotateLeft(z->parent->parent);
            }
        }
        // Recolouring may have climbed to the root and left it red.
        root->red = false;
        return inserted;
    }

    // Removes the node holding an item equal to item; an absent item changes nothing.
    void Remove(const T& item)
    {
        Node* z = Find(item);
        if (z == nullptr)
            return;
        // y is the node that is unlinked and has at most one real child. With two children z stays
        // in place and the next item in order gives up its node.
        Node* y = (z->left == nil || z->right == nil) ? z : GetSuccessor(z);
        Node* x = y->left != nil ? y->left : y->right;
        // Also set on the sentinel: the fix-up climbs from x.
        x->parent = y->parent;
        if (y->parent == nil)
            root = x;
        else if (y == y->parent->left)
            y->parent->left = x;
        else
            y->parent->right = x;
        // The successor's item moves into z, so pointers to either node are no longer good for
        // their old item. Removing 2 from 2 with children 1 and 3 leaves 3 in the old node of 2.
        if (y != z)
            z->item = y->item;
        // Unlinking a red node changes no black count; a black one leaves the paths through x one
        // short.
        if (!y->red)
            RemoveFixup(x);
        pool.Free(y);
        count--;
    }

    Node* Find(const T& item) const
    {
        Node* x = root;
        while (x != nil)
        {
            if (item == x->item)
                return x;
            x = item < x->item ? x->left : x->right;
        }
        // Absence is reported as null, not as the sentinel.
        return nullptr;
    }

    bool Contains(const T& item) const { return Find(item) != nullptr; }

    // Returns every node to the pool without assigning or destroying items one by one.
    void Clear()
    {
        if (root != nil)
        {
            Stack<Node*> pending;
            pending.Push(root);
            while (!pending.IsEmpty())
            {
                Node* node = pending.Pop();
                if (node->left != nil)
                    pending.Push(node->left);
                if (node->right != nil)
                    pending.Push(node->right);
                // The children are pushed first, because freeing the last live slot of a block
                // destroys the node with it.
                pool.Free(node);
            }
        }
        root = nil;
        count = 0;
    }

    int GetCount() const { return count; }
    Node* GetRoot() const { return root; }
    Node* GetNil() const { return nil; }
    const Pool<Node>& GetPool() const { return pool; }

private:
    // x must have a real right child, which takes its place. The order of items and the colours
    // stay as they are.
    void RotateLeft(Node* x)
    {
        Node* y = x->right;
        x->right = y->left;
        // The test also protects the sentinel's parent, which RemoveFixup still needs when x is
        // the sentinel and a rotation at the sibling comes first.
        if (y->left != nil)
            y->left->parent = x;
        y->parent = x->parent;
        if (x->parent == nil)
            root = y;
        else if (x == x->parent->left)
            x->parent->left = y;
        else
            x->parent->right = y;
        y->left = x;
        x->parent = y;
    }

    void RotateRight(Node* x)
    {
        Node* y = x->left;
        x->left = y->right;
        if (y->right != nil)
            y->right->parent = x;
        y->parent = x->parent;
        if (x->parent == nil)
            root = y;
        else if (x == x->parent->right)
            x->parent->right = y;
        else
            x->parent->left = y;
        y->right = x;
        x->parent = y;
    }

    // The leftmost node of the right subtree; called only for nodes with two children.
    Node* GetSuccessor(Node* node) const
    {
        Node* x = node->right;
        while (x->left != nil)
            x = x->left;
        return x;
    }

    // Paths through x lack one black node. The loop moves the shortage up or settles it by
    // rotation; a red x simply turns black at the end.
    void RemoveFixup(Node* x)
    {
        while (x != root && !x->red)
        {
            if (x == x->parent->left)
            {
                Node* w = x->parent->right;
                // A red sibling is rotated above the parent, which gives x a black sibling for the
                // cases below.
                if (w->red)
                {
                    w->red = false;
                    x->parent->red = true;
                    RotateLeft(x->parent);
                    w = x->parent->right;
                }
                if (!w->left->red && !w->right->red)
                {
                    // Both sides are now equally short, so the shortage passes to the parent.
                    w->red = true;
                    x = x->parent;
                }
                else
                {
                    if (!w->right->red)
                    {
                        w->left->red = false;
                        w->red = true;
                        RotateRight(w);
                        w = x->parent->right;
                    }
                    // The rotation adds a black node on x's side and ends the repair. Removing 1
                    // from black 2 with black children 1 and 3, where 3 has a red right child 4,
                    // leaves 3 on top of black 2 and 4.
                    w->red = x->parent->red;
                    x->parent->red = false;
                    w->right->red = false;
                    RotateLeft(x->parent);
                    x = root;
                }
            }
            else
            {
                Node* w = x->parent->left;
                if (w->red)
                {
                    w->red = false;
                    x->parent->red = true;
                    RotateRight(x->parent);
                    w = x->parent->left;
                }
                if (!w->right->red && !w->left->red)
                {
                    w->red = true;
                    x = x->parent;
                }
                else
                {
                    if (!w->left->red)
                    {
                        w->right->red = false;
                        w->red = true;
                        RotateLeft(w);
                        w = x->parent->left;
                    }
                    w->red = x->parent->red;
                    x->parent->red = false;
                    w->left->red = false;
                    RotateRight(x->parent);
                    x = root;
                }
            }
        }
        x->red = false;
    }

    // Post-order, recursively: the depth is at most about twice the base-2 logarithm of the count.
    void DeleteSubtree(Node* node)
    {
        if (node->left != nil)
            DeleteSubtree(node->left);
        if (node->right != nil)
            DeleteSubtree(node->right);
        pool.Free(node);
    }

    Node* root;
    // One sentinel per tree; its parent link is scratch space during Remove.
    Node* nil;
    Pool<Node> pool;
    int count;
};

} // namespace Korvan
