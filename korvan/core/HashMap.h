// HashMap: the open-addressing hash map with a power-of-two table, for lookups on hot paths.
#pragma once

#include "korvan/core/AbstractMap.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Iterator.h"
#include "korvan/core/Managed.h"
#include "korvan/core/Pair.h"
#include "korvan/core/String.h"

#include <cstdint>

namespace Korvan
{

// The hash of a key, one form per key type; the table reads only its low bits. Other key types provide
// their own Hash beside their definition (found by argument-dependent lookup).
inline int Hash(int key)
{
    return key;
}

template <typename T> inline int Hash(T* key)
{
    return static_cast<int>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key)));
}

inline int Hash(const String& key)
{
    return key.GetHash();
}

// Every key has one probe path: from its home slot (the low bits of its hash) on, with an odd step that
// depends on the home slot alone, so the path visits every entry. Removal only marks an entry as removed.
template <typename K, typename V> class HashMap : public AbstractMap<K, V>
{
public:
    enum EntryState
    {
        Free = 0,
        Occupied = 1,
        Removed = 2
    };

    struct Entry
    {
        Entry() : key(), value(), state(Free) {}

        K key;
        V value;
        int state;
    };

    // Keeps the table of the moment it was made: the map must not gain entries while it is in use.
    class HashIterator : public Iterator<Pair<K, V>>
    {
    public:
        HashIterator(const Entry* entries, int capacity) : entries(entries), index(-1), capacity(capacity) {}

        // Outside the table (before the first step, after the last) a value-initialised pair.
        virtual Pair<K, V> GetCurrent()
        {
            if (index < 0 || index >= capacity)
                return Pair<K, V>();
            return Pair<K, V>(entries[index].key, entries[index].value);
        }

        virtual bool MoveNext()
        {
            if (index >= capacity)
                return false;
            for (index++; index < capacity; index++)
            {
                if (entries[index].state == Occupied)
                    return true;
            }
            return false;
        }

    private:
        const Entry* entries;
        int index;
        int capacity;
    };

    // capacityLog2 lies between 1 and 30: the table has 2 to that power entries.
    explicit HashMap(int capacityLog2) : entries(nullptr), capacity(0), count(0), removed(0)
    {
        if (capacityLog2 < 1 || capacityLog2 > 30)
            throw Exception("HashMap::HashMap(): Capacity out of range");
        capacity = 1 << capacityLog2;
        entries = new Entry[capacity];
    }
    HashMap(const HashMap&) = delete;
    HashMap& operator=(const HashMap&) = delete;

    virtual ~HashMap() { delete[] entries; }

    virtual V& operator[](K key)
    {
        // Removed entries count towards the load as well: otherwise a table full of them would leave a
        // search for an absent key without a free entry to stop at.
        if (count + removed > (capacity / 8) * 5)
            Rehash();
        return Insert(key);
    }

    virtual void Clear()
    {
        for (int i = 0; i < capacity; i++)
            entries[i].state = Free;
        count = 0;
        removed = 0;
    }

    virtual void Add(K key, V value)
    {
        if (this->ContainsKey(key))
            throw Exception("HashMap::Add(): Map already contains the given key");
        (*this)[key] = value;
    }

    virtual void Remove(K key)
    {
        int index = Search(key);
        if (index == -1)
            throw Exception("HashMap::Remove(): Map does not contain the given key");
        entries[index].state = Removed;
        count--;
        removed++;
    }

    virtual bool ContainsKey(K key) const { return Search(key) != -1; }

    virtual bool TryGetValue(K key, V& value) const
    {
        int index = Search(key);
        if (index == -1)
            return false;
        value = entries[index].value;
        return true;
    }

    virtual int GetCount() const { return count; }

    virtual Managed<Iterator<Pair<K, V>>> GetIterator() const
    {
        return Managed<Iterator<Pair<K, V>>>(new HashIterator(entries, capacity));
    }

    int GetProbeStep(int home) const { return (2 * home + 1) & (capacity - 1); }

    int GetCapacity() const { return capacity; }
    const Entry* GetEntries() const { return entries; }
    // The table position of key, -1 when absent.
    int IndexOfKey(K key) const { return Search(key); }

private:
    int Home(const K& key) const { return Hash(key) & (capacity - 1); }

    int Search(const K& key) const
    {
        int index = Home(key);
        int step = 0;
        for (;;)
        {
            const Entry& entry = entries[index];
            if (entry.state == Free)
                return -1;
            if (entry.state == Occupied && entry.key == key)
                return index;
            if (step == 0)
                step = GetProbeStep(index);
            index += step;
            if (index >= capacity)
                index -= capacity;
        }
    }

    // Finds key or places it in the last removed entry passed, else in the free entry that ends the path.
    V& Insert(const K& key)
    {
        int index = Home(key);
        int step = 0;
        int reuse = -1;
        for (;;)
        {
            Entry& entry = entries[index];
            if (entry.state == Free)
                break;
            if (entry.state == Occupied)
            {
                if (entry.key == key)
                    return entry.value;
            }
            else
                reuse = index;
            if (step == 0)
                step = GetProbeStep(index);
            index += step;
            if (index >= capacity)
                index -= capacity;
        }
        if (reuse != -1)
        {
            index = reuse;
            removed--;
        }
        Entry& entry = entries[index];
        entry.key = key;
        entry.state = Occupied;
        entry.value = V();
        count++;
        return entry.value;
    }

    // Rebuilds the table without its removed entries: at twice the size when the occupied entries alone
    // pass half the load limit, else at the same size, so that alternating removals and insertions
    // neither grow the table without bound nor rebuild it at every call.
    void Rehash()
    {
        Entry* old = entries;
        int oldCapacity = capacity;
        int newCapacity = count > (capacity / 8) * 5 / 2 ? capacity * 2 : capacity;
        entries = new Entry[newCapacity];
        capacity = newCapacity;
        count = 0;
        removed = 0;
        for (int i = 0; i < oldCapacity; i++)
        {
            if (old[i].state == Occupied)
                Insert(old[i].key) = old[i].value;
        }
        delete[] old;
    }

    Entry* entries;
    int capacity;
    int count;
    // Entries in the removed state; they take part in the growth test.
    int removed;
};

} // namespace Korvan
