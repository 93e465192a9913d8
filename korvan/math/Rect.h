// Integer rectangle: viewports, scissor and layout rectangles.
#pragma once

namespace Korvan
{
namespace Math
{

class Rect
{
public:
    // Right and bottom lie one past the last column and row covered.
    int left;
    int top;
    int right;
    int bottom;

    Rect() = default;
    Rect(int left, int top, int right, int bottom) : left(left), top(top), right(right), bottom(bottom) {}
    Rect(const Rect& other) = default;

    // Returns a copy of the new value, like every value type's assignment.
    Rect operator=(const Rect& other)
    {
        left = other.left;
        top = other.top;
        right = other.right;
        bottom = other.bottom;
        return *this;
    }

    int GetWidth() const { return right - left; }
    int GetHeight() const { return bottom - top; }
};

} // namespace Math
} // namespace Korvan
