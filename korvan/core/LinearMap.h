// LinearMap: the small map, parallel key and value arrays searched from the front.
#pragma once

#include "korvan/core/AbstractMap.h"
#include "korvan/core/Array.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Iterator.h"
#include "korvan/core/Managed.h"
#include "korvan/core/Pair.h"

namespace Korvan
{

// Entries stay in insertion order (a removal closes the gap) and can be reached by position and found by
// value. Every search is a linear scan; meant for maps of a few dozen entries.
template <typename K, typename V> class LinearMap : public AbstractMap<K, V>
{
public:
    // Reads through the map at every step, so it sees the current count.
    class LinearIterator : public Iterator<Pair<K, V>>
    {
    public:
        explicit LinearIterator(const LinearMap* map) : map(map), index(-1) {}

        // Outside the entries (before the first step, after the last) a value-initialised pair.
        virtual Pair<K, V> GetCurrent()
        {
            if (index < 0 || index >= map->GetCount())
                return Pair<K, V>();
            return Pair<K, V>(map->keys[index], map->values[index]);
        }

        virtual bool MoveNext()
        {
            index++;
            return index < map->GetCount();
        }

    private:
        const LinearMap* map;
        int index;
    };

    LinearMap() {}
    LinearMap(const LinearMap&) = delete;
    LinearMap& operator=(const LinearMap&) = delete;
    virtual ~LinearMap() {}

    virtual V& operator[](K key)
    {
        int index = keys.IndexOf(key);
        if (index == -1)
        {
            keys.Add(key);
            index = values.AddEmpty();
        }
        return values[index];
    }

    virtual void Clear()
    {
        keys.Clear();
        values.Clear();
    }

    virtual void Add(K key, V value)
    {
        if (this->ContainsKey(key))
            throw Exception("Map::Add(): Can't add element. Map allready contains the given key");
        keys.Add(key);
        values.Add(value);
    }

    virtual void Remove(K key)
    {
        int index = keys.IndexOf(key);
        if (index == -1)
            throw Exception("Map::Remove(): Can't remove element. No such key.");
        keys.RemoveAt(index);
        values.RemoveAt(index);
    }

    virtual bool ContainsKey(K key) const { return keys.IndexOf(key) != -1; }

    virtual bool TryGetValue(K key, V& value) const
    {
        int index = keys.IndexOf(key);
        if (index == -1)
            return false;
        value = values[index];
        return true;
    }

    virtual int GetCount() const { return keys.GetCount(); }

    virtual Managed<Iterator<Pair<K, V>>> GetIterator() const
    {
        return Managed<Iterator<Pair<K, V>>>(new LinearIterator(this));
    }

    // Removes the entry at index (0 to count - 1); later entries move down by one.
    virtual void RemoveAt(int index)
    {
        keys.RemoveAt(index);
        values.RemoveAt(index);
    }

    K& GetKeyAt(int index) { return keys[index]; }
    const K& GetKeyAt(int index) const { return keys[index]; }
    V& GetValueAt(int index) { return values[index]; }
    const V& GetValueAt(int index) const { return values[index]; }

    // The position of the first entry holding value, -1 when none does.
    int IndexOfValue(V value) const { return values.IndexOf(value); }

private:
    Array<K> keys;
    Array<V> values;
};

} // namespace Korvan
