// Tuple: a window of consecutive ints in a shared int array, used as a hash map key.
#pragma once

#include <cstdint>

namespace Korvan
{
namespace Utils
{

// A plain value: copying copies the four fields, never the elements. The array is not owned and must
// outlive every tuple and map that holds a window into it.
class Tuple
{
public:
    Tuple() : start(0), length(0), values(nullptr), hash(0) {}

    // The hash is the sum of the window's elements, wrapping around at 32 bits.
    Tuple(int start, int length, int* values) : start(start), length(length), values(values), hash(0)
    {
        std::uint32_t sum = 0;
        for (int i = 0; i < length; i++)
            sum += static_cast<std::uint32_t>(values[start + i]);
        hash = static_cast<int>(sum);
    }

    // Element by element; windows of different lengths are different keys.
    bool operator==(const Tuple& other) const
    {
        if (length != other.length)
            return false;
        for (int i = 0; i < length; i++)
        {
            if (values[start + i] != other.values[other.start + i])
                return false;
        }
        return true;
    }

    bool operator!=(const Tuple& other) const { return !(*this == other); }

    int GetHash() const { return hash; }

    int start;
    int length;
    int* values;
    int hash;
};

// The hash map's hash of a tuple key: the stored hash.
inline int Hash(const Tuple& key)
{
    return key.GetHash();
}

} // namespace Utils
} // namespace Korvan
