// The studio's banner: the 259 x 45 picture at the top of the main menu, drawn by the program itself.
#pragma once

#include "korvan2utils/gui/Panel.h"

#include <cstdint>

namespace Korvan
{
namespace Utils
{
namespace Studio
{

class Banner
{
public:
    static const int Width = 259;
    static const int Height = 45;

    // A new opaque RGBA bitmap: a dark blue ground lightening downwards, an amber rule along the bottom and
    // "KORVAN STUDIO" in white block letters.
    static GUI::BitmapResource Create();
    // The colour, as 0xAARRGGBB, of the banner's pixel at (x, y), y from the top.
    static uint32_t PixelAt(int x, int y);
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
