// The studio's banner, computed pixel by pixel from a 5 x 7 block font of the letters it spells.
#include "korvan2utils/studio/Banner.h"

#include "korvan2utils/gui/DefaultSkin.h"

#include <cstring>
#include <vector>

namespace Korvan
{
namespace Utils
{
namespace Studio
{

namespace
{

// Every character needs an entry in Glyphs to show. The space has none, so Inked finds nothing for
// it and leaves its cell empty.
const char Title[] = "KORVAN STUDIO";
const int Scale = 3;
const int GlyphWidth = 5, GlyphHeight = 7;
// Glyph cell: the letter and one free column.
const int Advance = (GlyphWidth + 1) * Scale;
// The last letter has no free column after it: 13 characters * 18 - 3 = 231 pixels, which leaves
// (259 - 231) / 2 = 14 on the left.
const int TextWidth = (int(sizeof Title) - 1) * Advance - Scale;
const int TextLeft = (Banner::Width - TextWidth) / 2;
const int TextTop = 9;
const int RuleTop = Banner::Height - 6;

struct Glyph
{
    char letter;
    // Rows top first, the leftmost column in bit 4.
    unsigned char rows[GlyphHeight];
};

const Glyph Glyphs[] = {
    {'A', {0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11}}, {'D', {0x1e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1e}},
    {'I', {0x0e, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e}}, {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'O', {0x0e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}},
    {'R', {0x1e, 0x11, 0x11, 0x1e, 0x14, 0x12, 0x11}}, {'S', {0x0f, 0x10, 0x10, 0x0e, 0x01, 0x01, 0x1e}},
    {'T', {0x1f, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0a, 0x04}},
};

// Column 0 is read from bit 4 and column 4 from bit 0. Row 1 of 'K' is 0x12, binary 10010, so
// columns 0 and 3 are inked. Column and row must lie within the glyph.
bool Inked(char letter, int column, int row)
{
    for (const Glyph& glyph : Glyphs)
        if (glyph.letter == letter)
            return (glyph.rows[row] >> (GlyphWidth - 1 - column)) & 1;
    return false;
}

} // namespace

uint32_t Banner::PixelAt(int x, int y)
{
    if (y >= RuleTop && y < RuleTop + 2)
        return 0xffe0a030u;
    int tx = x - TextLeft, ty = y - TextTop;
    // The range checks come first because they keep the index into Title valid: the largest tx,
    // 230, gives letter 12. The remainder check then skips the free column. For tx = 20 the letter
    // is 20 / 18 = 1, the 'O', and its column is 2 / 3 = 0.
    if (tx >= 0 && ty >= 0 && tx < TextWidth && ty < GlyphHeight * Scale &&
        tx % Advance < GlyphWidth * Scale && Inked(Title[tx / Advance], tx % Advance / Scale, ty / Scale))
        return 0xffffffffu;
    // Multiplying before dividing keeps the integer steps fine. Blue runs from 80 in the top row
    // to 80 + 44 * 64 / 45 = 142 in the bottom one, green from 24 to 55.
    uint32_t blue = 0x50 + uint32_t(y) * 0x40 / Height;
    uint32_t green = 0x18 + uint32_t(y) * 0x20 / Height;
    return 0xff000000u | (0x10u << 16) | (green << 8) | blue;
}

GUI::BitmapResource Banner::Create()
{
    std::vector<uint32_t> words(Width * Height);
    // Stored bottom row first.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            words[(Height - 1 - y) * Width + x] = PixelAt(x, y);
    return GUI::DefaultSkin::CreateBitmap(Width, Height, words.data());
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
