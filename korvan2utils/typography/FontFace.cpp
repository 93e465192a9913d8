// Typography::FontFace: the glyph tables and the references to their bitmaps.
#include "korvan2utils/typography/FontFace.h"

namespace Korvan
{
namespace Utils
{
namespace Typography
{

FontFace::FontFace() : ascender(0), descender(0), lineHeight(0)
{
    for (int i = 0; i < 256; ++i)
    {
        advances[i] = 0;
        offsets[i] = Math::Vector2t<int>(0, 0);
        bitmaps[i] = nullptr;
    }
}

FontFace::~FontFace()
{
    for (int i = 0; i < 256; ++i)
        if (bitmaps[i])
            bitmaps[i]->Release();
}

void FontFace::SetGlyphBitmap(unsigned char code, Bitmap2D* bitmap)
{
    if (bitmap)
        bitmap->AddRef();
    if (bitmaps[code])
        bitmaps[code]->Release();
    bitmaps[code] = bitmap;
}

} // namespace Typography
} // namespace Utils
} // namespace Korvan
