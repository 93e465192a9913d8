// Scalar helpers of the math library: minimum, maximum, clamping, degrees and float remainder.
#pragma once

#include <cmath>

namespace Korvan
{
namespace Math
{

// On a tie, or when the comparison fails (NaN), the first argument.
inline float Min(float a, float b)
{
    return b < a ? b : a;
}

// On a tie, or when the comparison fails (NaN), the second argument.
inline float Max(float a, float b)
{
    return b < a ? a : b;
}

inline int Min(int a, int b)
{
    return a < b ? a : b;
}

inline int Max(int a, int b)
{
    return b < a ? a : b;
}

inline int Clamp(int value, int low, int high)
{
    return Max(low, Min(high, value));
}

inline float DegToRad(float degrees)
{
    return degrees * 3.1415927f / 180.0f;
}

// The C library's remainder: the result has the sign of a and is smaller than b in size.
inline float Mod(float a, float b)
{
    return std::fmod(a, b);
}

} // namespace Math
} // namespace Korvan
