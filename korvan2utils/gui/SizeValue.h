// GUI::SizeValue and GUI::Properties: a length in pixels or as a fraction of what is available, and the
// sizes and margins of a table's column or row.
#pragma once

namespace Korvan
{
namespace Utils
{
namespace GUI
{

struct SizeValue
{
    bool absolute = true;
    int pixels = 0;
    float fraction = 0.0f;

    static SizeValue Pixels(int n) { return {true, n, 0.0f}; }
    static SizeValue Fraction(float f) { return {false, 0, f}; }

    // Pixels when absolute, else the share of the available length truncated toward zero.
    int Resolve(int available) const
    {
        return absolute ? pixels : static_cast<int>(static_cast<float>(available) * fraction);
    }
};

// A column uses its width and its left and right margins, a row its height and its top and bottom margins.
struct Properties
{
    SizeValue height;
    SizeValue width;
    SizeValue leftMargin;
    SizeValue rightMargin;
    SizeValue topMargin;
    SizeValue bottomMargin;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
