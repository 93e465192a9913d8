// A probe name, or one part of one, as the key of a hash map, with a hash of its own.
#pragma once

#include "korvan/core/String.h"

#include <cstring>

namespace Korvan
{
namespace Utils
{

// The string's own hash, a weighted sum of the bytes, gives names that differ in a few digits (the tracks
// of one group, ".Links.Track0" to ".Links.Track99999") only a few hundred values among them, so that a
// map of many such names walks ever longer paths to find one; this hash spreads every byte over all bits.
// The key views the text of a string that stays, unchanged, as long as the key is in a map (a node's own
// name, the proxy's list of names): copying, moving and dropping keys then touches no string.
struct NameKey
{
    NameKey() : text(nullptr), length(0), hash(0) {}
    explicit NameKey(const String& name);

    bool operator==(const NameKey& other) const
    {
        return hash == other.hash && length == other.length && std::memcmp(text, other.text, length) == 0;
    }

    const char* text;
    int length;
    int hash;
};

inline int Hash(const NameKey& key)
{
    return key.hash;
}

} // namespace Utils
} // namespace Korvan
