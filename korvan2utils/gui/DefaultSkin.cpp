// GUI::DefaultSkin: the pixel tables of the bevel and border segments, the ring and the arrow, and the
// widgets made from them. The tables list rows top first, as they look on screen; they are turned into the
// bitmaps' bottom-row-first storage when the bitmaps are made.
#include "korvan2utils/gui/DefaultSkin.h"

#include "korvan/core/Managed.h"
#include "korvan2utils/gui/DefaultButton.h"
#include "korvan2utils/gui/DefaultGauge.h"
#include "korvan2utils/gui/DefaultScrollBar.h"
#include "korvan2utils/gui/DefaultSlider.h"
#include "korvan2utils/gui/Image.h"

#include <vector>

namespace Korvan
{
namespace Utils
{
namespace GUI
{

namespace
{

// A grey level (red = green = blue) with an alpha, as a 0xAARRGGBB word.
constexpr uint32_t G(uint32_t grey, uint32_t alpha)
{
    return (alpha << 24) | (grey << 16) | (grey << 8) | grey;
}

struct Table
{
    int width;
    int height;
    std::vector<uint32_t> rowsTopFirst;
};

// The bevel: a soft semi-transparent outer edge, a white inner highlight line and a body graded from darker
// at the top to lighter at the bottom.
const Table BevelTables[9] = {
    {2, 2, {G(182, 79), G(182, 191), G(182, 191), G(210, 255)}},
    {1, 2, {G(182, 191), G(255, 255)}},
    {2, 2, {G(182, 191), G(182, 79), G(210, 255), G(182, 191)}},
    {2,
     4,
     {G(182, 191), G(255, 255), G(194, 255), G(255, 255), G(218, 255), G(255, 255), G(239, 191),
      G(255, 255)}},
    {1, 4, {G(182, 191), G(194, 255), G(218, 255), G(239, 191)}},
    {2,
     4,
     {G(255, 255), G(182, 191), G(255, 255), G(194, 255), G(255, 255), G(218, 255), G(255, 255),
      G(239, 191)}},
    {2, 2, {G(239, 191), G(210, 255), G(239, 79), G(239, 191)}},
    {1, 2, {G(255, 255), G(239, 191)}},
    {2, 2, {G(210, 255), G(239, 191), G(239, 191), G(239, 79)}},
};

const uint32_t O = 0;         // transparent
const uint32_t K = G(0, 255); // black

// The border: a one-pixel black outline one pixel inside the frame.
const Table BorderTables[9] = {
    {2, 2, {O, O, O, K}}, {1, 2, {O, K}},       {2, 2, {O, O, K, O}}, {2, 1, {O, K}},       {1, 1, {O}},
    {2, 1, {K, O}},       {2, 2, {O, K, O, O}}, {1, 2, {K, O}},       {2, 2, {K, O, O, O}},
};

const uint32_t F = G(255, 255), H = G(255, 127);

// A small white ring.
const Table RingTable = {8,
                         8,
                         {
                             O, O, O, H, H, O, O, O, //
                             O, H, F, F, F, F, H, O, //
                             O, F, F, H, H, F, F, O, //
                             H, F, H, O, O, H, F, H, //
                             H, F, H, O, O, H, F, H, //
                             O, F, F, H, H, F, F, O, //
                             O, H, F, F, F, F, H, O, //
                             O, O, O, H, H, O, O, O, //
                         }};

const uint32_t S = G(0, 50), E = G(0, 36);

// A black triangle pointing right, for sub-menu entries.
const Table ArrowTable = {8,
                          9,
                          {
                              O, E, S, E, O, O, O, O, //
                              O, S, S, S, S, O, O, O, //
                              O, S, S, S, S, S, O, O, //
                              O, S, S, S, S, S, E, O, //
                              O, S, S, S, S, S, S, O, //
                              O, S, S, S, S, S, E, O, //
                              O, S, S, S, S, S, O, O, //
                              O, S, S, S, S, O, O, O, //
                              O, E, S, E, O, O, O, O, //
                          }};

BitmapResource FromTable(const Table& table)
{
    std::vector<uint32_t> stored;
    for (int y = table.height - 1; y >= 0; --y)
        for (int x = 0; x < table.width; ++x)
            stored.push_back(table.rowsTopFirst[static_cast<size_t>(y * table.width + x)]);
    return DefaultSkin::CreateBitmap(table.width, table.height, stored.data());
}

} // namespace

DefaultSkin::DefaultSkin(Draw2D::Blitter* blitter) : blitter(blitter)
{
    for (int i = 0; i < 9; ++i)
    {
        bevel[i] = FromTable(BevelTables[i]);
        border[i] = FromTable(BorderTables[i]);
    }
    ring = FromTable(RingTable);
    arrow = FromTable(ArrowTable);
}

BitmapResource DefaultSkin::CreateBitmap(int width, int height, const uint32_t* words)
{
    Managed<Bitmap2D> bitmap(new Bitmap2D(width, height, Graphics::PixelFormatRGBA8));
    unsigned char* p = bitmap->GetData();
    for (int i = 0; i < width * height; ++i)
    {
        uint32_t w = words[i];
        p[4 * i + 0] = static_cast<unsigned char>((w >> 16) & 255);
        p[4 * i + 1] = static_cast<unsigned char>((w >> 8) & 255);
        p[4 * i + 2] = static_cast<unsigned char>(w & 255);
        p[4 * i + 3] = static_cast<unsigned char>((w >> 24) & 255);
    }
    return BitmapResource(bitmap.Get());
}

Panel* DefaultSkin::CreatePanel()
{
    Panel* panel = new Panel(blitter);
    for (int i = 0; i < 9; ++i)
        panel->SetSegment(i, bevel[i]);
    return panel;
}

Panel* DefaultSkin::CreateBorderPanel()
{
    Panel* panel = new Panel(blitter);
    for (int i = 0; i < 9; ++i)
        panel->SetSegment(i, border[i]);
    panel->SetMargins(10, 10, 10, 10);
    return panel;
}

Button* DefaultSkin::CreateButton()
{
    return new DefaultButton(blitter, bevel);
}

Image* DefaultSkin::CreateCircleImage()
{
    Image* image = new Image(blitter);
    image->SetBitmap(ring);
    return image;
}

Image* DefaultSkin::CreateArrowImage()
{
    Image* image = new Image(blitter);
    image->SetBitmap(arrow);
    return image;
}

Slider* DefaultSkin::CreateSlider()
{
    return new DefaultSlider(this);
}

Gauge* DefaultSkin::CreateGauge()
{
    return new DefaultGauge(this);
}

ScrollBar* DefaultSkin::CreateScrollBar()
{
    return new DefaultScrollBar(this);
}

} // namespace GUI
} // namespace Utils
} // namespace Korvan
