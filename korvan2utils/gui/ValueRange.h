// The value rules shared by the default slider and gauge, and the fraction of the range a value stands at.
#pragma once

namespace Korvan
{
namespace Utils
{
namespace GUI
{

struct ValueRange
{
    float min = 0.0f;
    float max = 100.0f;
    float value = 0.0f;

    void SetMin(float x)
    {
        min = x;
        if (value > max)
            value = max;
        if (value < x)
            value = x;
    }
    void SetMax(float x)
    {
        max = x;
        if (value > x)
            value = x;
        if (value < min)
            value = min;
    }
    // The minimum wins when min > max.
    void SetValue(float x)
    {
        value = x;
        if (value > max)
            value = max;
        if (value < min)
            value = min;
    }
    // (value - min) / (max - min); 0 for an empty range, whose quotient would be no number.
    float Fraction() const { return max == min ? 0.0f : (value - min) / (max - min); }
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
