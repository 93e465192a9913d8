// Pair: the key and value of one map entry, ordered and compared by the key alone.
#pragma once

#include <cstdint>

namespace Korvan
{

// Key order of the ordered maps: the key type's own less-than, except for pointers, which are ordered by
// their full address so that the order agrees with pointer identity on every platform.
template <typename K> inline bool KeyLess(const K& a, const K& b)
{
    return a < b;
}

template <typename T> inline bool KeyLess(T* a, T* b)
{
    return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
}

template <typename K, typename V> class Pair
{
public:
    Pair() : key(), value() {}
    explicit Pair(const K& key) : key(key), value() {}
    Pair(const K& key, const V& value) : key(key), value(value) {}

    bool operator<(const Pair& other) const { return KeyLess(key, other.key); }
    bool operator==(const Pair& other) const { return key == other.key; }

    K key;
    V value;
};

} // namespace Korvan
