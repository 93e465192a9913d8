// One keyed value of a pattern, and how the curve moves from it to the next key.
#pragma once

#include <cstdint>

namespace Korvan
{
namespace Utils
{
namespace Studio
{

enum InterpolationMode : int32_t
{
    InterpolationModeHold = 0,
    InterpolationModeLinear = 1,
    InterpolationModeCosine = 2
};

struct Key
{
    int32_t interpolation = InterpolationModeHold;
    // The value with which the curve arrives at the key, and the one with which it leaves.
    float leftValue = 0.0f;
    float rightValue = 0.0f;
    // Qticks from the start of the block.
    int32_t time = 0;

    // Keys are ordered by time alone.
    bool operator<(const Key& other) const { return time < other.time; }
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
