// AbstractMap: the interface shared by the ordered, linear and hashed maps.
#pragma once

#include "korvan/core/Iterator.h"
#include "korvan/core/Managed.h"
#include "korvan/core/Object.h"
#include "korvan/core/Pair.h"

namespace Korvan
{

// Keys and values pass by value. A map never takes or releases references on what pointer keys or
// values point to. No map may change while an iterator over it is in use.
template <typename K, typename V> class AbstractMap : public Object
{
public:
    virtual ~AbstractMap() {}

    // The value stored under key; an absent key is inserted first with a value-initialised value.
    virtual V& operator[](K key) = 0;
    virtual void Clear() = 0;
    // Throws when the key is present; the map is then unchanged.
    virtual void Add(K key, V value) = 0;
    virtual void Remove(K key) = 0;
    virtual bool ContainsKey(K key) const = 0;
    // Assigns the stored value to value and answers true; answers false and leaves value alone otherwise.
    virtual bool TryGetValue(K key, V& value) const = 0;
    virtual int GetCount() const = 0;
    virtual Managed<Iterator<Pair<K, V>>> GetIterator() const = 0;
};

} // namespace Korvan
