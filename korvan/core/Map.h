// Map: the ordered map, a red-black tree of key and value pairs.
#pragma once

#include "korvan/core/AbstractMap.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Iterator.h"
#include "korvan/core/Managed.h"
#include "korvan/core/Pair.h"
#include "korvan/core/RedBlackTree.h"
#include "korvan/core/Stack.h"

namespace Korvan
{

// Needs only a strict less-than (KeyLess) and an equality on the key type. Iteration visits the entries
// in pre-order of the tree (a node, its left subtree, then its right subtree), not in key order.
template <typename K, typename V> class Map : public AbstractMap<K, V>
{
public:
    typedef RedBlackTree<Pair<K, V>> Tree;
    typedef typename Tree::Node Node;

    // Walks the tree with a stack of pending nodes; the map must outlive it and must not change meanwhile.
    class RedBlackIterator : public Iterator<Pair<K, V>>
    {
    public:
        RedBlackIterator(Node* root, Node* nil) : current(nil), nil(nil)
        {
            if (root != nil)
                pending.Push(root);
        }

        virtual Pair<K, V> GetCurrent() { return current->item; }

        virtual bool MoveNext()
        {
            if (pending.IsEmpty())
                return false;
            current = pending.Pop();
            if (current->right != nil)
                pending.Push(current->right);
            if (current->left != nil)
                pending.Push(current->left);
            return true;
        }

    private:
        Stack<Node*> pending;
        Node* current;
        Node* nil;
    };

    Map() {}
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;
    virtual ~Map() {}

    // The reference stays valid until the next Remove or Clear.
    virtual V& operator[](K key) { return tree.Insert(Pair<K, V>(key))->item.value; }

    virtual void Clear() { tree.Clear(); }

    virtual void Add(K key, V value)
    {
        if (FindNode(key) != nullptr)
            throw Exception("Map::Add(): Map already contains the given key");
        tree.Insert(Pair<K, V>(key, value));
    }

    // An absent key changes nothing.
    virtual void Remove(K key) { tree.Remove(Pair<K, V>(key)); }

    virtual bool ContainsKey(K key) const { return FindNode(key) != nullptr; }

    virtual bool TryGetValue(K key, V& value) const
    {
        Node* node = FindNode(key);
        if (node == nullptr)
            return false;
        value = node->item.value;
        return true;
    }

    virtual int GetCount() const { return tree.GetCount(); }

    virtual Managed<Iterator<Pair<K, V>>> GetIterator() const
    {
        return Managed<Iterator<Pair<K, V>>>(new RedBlackIterator(tree.GetRoot(), tree.GetNil()));
    }

    const Tree& GetTree() const { return tree; }

private:
    // The tree's descent done on the bare key, so that lookups build no pair.
    Node* FindNode(const K& key) const
    {
        Node* nil = tree.GetNil();
        Node* x = tree.GetRoot();
        while (x != nil)
        {
            if (key == x->item.key)
                return x;
            x = KeyLess(key, x->item.key) ? x->left : x->right;
        }
        return nullptr;
    }

    Tree tree;
};

} // namespace Korvan
