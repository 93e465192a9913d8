// IndexedMap: a LinearMap with a hash index of its keys and of its values beside the arrays, for the maps
// of the importer that grow with the document. Order, positions and the duplicate-key error are the linear
// map's; finding a key or the first position of a value takes no scan.
#pragma once

#include "korvan/core/HashMap.h"
#include "korvan/core/LinearMap.h"
#include "korvan/core/String.h"

#include <cstdint>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{
namespace COLLADA
{

// A key of the index with a hash of its own: the engine's string hash (a weighted sum of the bytes) gives
// the ids of one document, which differ in a few digits, only a few hundred distinct values.
template <typename T> struct IndexKey
{
    IndexKey() : value(), hash(0) {}
    IndexKey(const T& value, int hash) : value(value), hash(hash) {}

    bool operator==(const IndexKey& other) const { return hash == other.hash && value == other.value; }

    T value;
    int hash;
};

template <typename T> int Hash(const IndexKey<T>& key)
{
    return key.hash;
}

// The bits mixed so that every one of them reaches the low ones the table reads.
inline int Mix(std::uint64_t bits)
{
    bits ^= bits >> 33;
    bits *= 0xff51afd7ed558ccdULL;
    bits ^= bits >> 33;
    return static_cast<int>(static_cast<std::uint32_t>(bits));
}

inline IndexKey<String> MakeIndexKey(const String& text)
{
    // FNV-1a over the bytes.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const char* bytes = text.GetCString();
    for (int i = 0; i < text.GetLength(); i++)
        hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3ULL;
    return IndexKey<String>(text, Mix(hash));
}

template <typename T> IndexKey<T*> MakeIndexKey(T* pointer)
{
    return IndexKey<T*>(pointer, Mix(reinterpret_cast<std::uintptr_t>(pointer)));
}

// Entries change only through this class: its positional access is read-only, and a value handed out by
// reference through operator[] makes the value index be rebuilt before it is asked next.
template <typename K, typename V> class IndexedMap : public LinearMap<K, V>
{
    using Base = LinearMap<K, V>;

public:
    IndexedMap() : keyPositions(4), valuePositions(4), valuesIndexed(true) {}

    V& operator[](K key) override
    {
        int position = 0;
        if (!keyPositions.TryGetValue(MakeIndexKey(key), position))
        {
            Add(key, V());
            position = this->GetCount() - 1;
        }
        valuesIndexed = false;
        return Base::GetValueAt(position);
    }

    void Clear() override
    {
        Base::Clear();
        keyPositions.Clear();
        valuePositions.Clear();
        valuesIndexed = true;
    }

    // The linear map's own Add asks ContainsKey, which the index answers.
    void Add(K key, V value) override
    {
        Base::Add(key, value);
        const int position = this->GetCount() - 1;
        keyPositions[MakeIndexKey(key)] = position;
        if (valuesIndexed)
        {
            const IndexKey<V> valueKey = MakeIndexKey(value);
            if (!valuePositions.ContainsKey(valueKey))
                valuePositions[valueKey] = position;
        }
    }

    void Remove(K key) override
    {
        Base::Remove(key);
        Reindex();
    }

    void RemoveAt(int index) override
    {
        Base::RemoveAt(index);
        Reindex();
    }

    bool ContainsKey(K key) const override { return keyPositions.ContainsKey(MakeIndexKey(key)); }

    bool TryGetValue(K key, V& value) const override
    {
        int position = 0;
        if (!keyPositions.TryGetValue(MakeIndexKey(key), position))
            return false;
        value = Base::GetValueAt(position);
        return true;
    }

    const K& GetKeyAt(int index) const { return Base::GetKeyAt(index); }
    const V& GetValueAt(int index) const { return Base::GetValueAt(index); }

    // The position of the first entry holding value, -1 when none does.
    int IndexOfValue(V value) const
    {
        if (!valuesIndexed)
            IndexValues();
        int position = -1;
        return valuePositions.TryGetValue(MakeIndexKey(value), position) ? position : -1;
    }

private:
    void Reindex()
    {
        keyPositions.Clear();
        for (int i = 0; i < this->GetCount(); i++)
            keyPositions[MakeIndexKey(Base::GetKeyAt(i))] = i;
        IndexValues();
    }

    void IndexValues() const
    {
        valuePositions.Clear();
        for (int i = 0; i < this->GetCount(); i++)
        {
            const IndexKey<V> valueKey = MakeIndexKey(Base::GetValueAt(i));
            if (!valuePositions.ContainsKey(valueKey))
                valuePositions[valueKey] = i;
        }
        valuesIndexed = true;
    }

    HashMap<IndexKey<K>, int> keyPositions;
    // The first position of every value.
    mutable HashMap<IndexKey<V>, int> valuePositions;
    mutable bool valuesIndexed;
};

} // namespace COLLADA
} // namespace Loaders
} // namespace Utils
} // namespace Korvan
