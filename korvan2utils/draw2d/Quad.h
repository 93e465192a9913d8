// Draw2D::Quad: the record every 2D element is drawn with, an axis-aligned rectangle in window pixels with
// its clip rectangle, tint and the blitter's index of the bitmap it shows.
#pragma once

#include "korvan/math/Vector4t.h"

#include <cstdint>

namespace Korvan
{
namespace Utils
{
namespace Draw2D
{

struct Quad
{
    // Top-left corner and size in window pixels.
    int16_t x;
    int16_t y;
    int16_t width;
    int16_t height;
    // Window pixels; positions are clamped into it, so a partly clipped quad is squeezed, not cut.
    int16_t clipLeft;
    int16_t clipTop;
    int16_t clipRight;
    int16_t clipBottom;
    // Red, green, blue, alpha; not premultiplied.
    Math::Vector4t<unsigned char> color;
    // From Blitter::PinBitmap or a Blitter::PinFont table; -1 for none.
    int32_t bitmap;
};

} // namespace Draw2D
} // namespace Utils
} // namespace Korvan
