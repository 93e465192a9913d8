// A probe name, or one part of one, as the key of a hash map, with a hash of its own.
#pragma once

#include "korvan/core/String.h"

namespace Korvan
{
namespace Utils
{

// The string's own hash, a weighted sum of the bytes, gives names that differ in a few digits (the tracks
// of one group, ".Links.Track0" to ".Links.Track99999") only a few hundred values among them, so that a
// map of many such names walks ever longer paths to find one; this hash spreads every byte over all bits.
struct NameKey
{
    NameKey() : hash(0) {}
    explicit NameKey(const String& text);

    bool operator==(const NameKey& other) const { return hash == other.hash && text == other.text; }

    String text;
    int hash;
};

inline int Hash(const NameKey& key)
{
    return key.hash;
}

} // namespace Utils
} // namespace Korvan
