// Typography::FontFace: a rasterised font at one pixel size, a glyph bitmap, offset and advance for each of
// the 256 character codes and the line metrics.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/math/Vector2t.h"
#include "korvan2utils/loaders/Bitmap2D.h"

namespace Korvan
{
namespace Utils
{
namespace Typography
{

class FontFace : public Object
{
public:
    FontFace();
    // Releases every glyph bitmap.
    virtual ~FontFace();

    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    void SetAscender(int ascender) { this->ascender = ascender; }
    void SetDescender(int descender) { this->descender = descender; }
    void SetLineHeight(int lineHeight) { this->lineHeight = lineHeight; }
    void SetAdvance(unsigned char code, int advance) { advances[code] = advance; }
    void SetGlyphOffset(unsigned char code, Math::Vector2t<int> offset) { offsets[code] = offset; }
    // Releases the bitmap held for the code and keeps a reference to the new one (null allowed).
    void SetGlyphBitmap(unsigned char code, Bitmap2D* bitmap);

    int GetAscender() const { return ascender; }
    int GetDescender() const { return descender; }
    int GetLineHeight() const { return lineHeight; }
    // The per-code getters use the low 8 bits of the code.
    int GetAdvance(int code) const { return advances[code & 255]; }
    Math::Vector2t<int> GetGlyphOffset(int code) const { return offsets[code & 255]; }
    Bitmap2D* GetGlyphBitmap(int code) const { return bitmaps[code & 255]; }

private:
    int ascender;
    int descender;
    int lineHeight;
    int advances[256];
    Math::Vector2t<int> offsets[256];
    Bitmap2D* bitmaps[256];
};

} // namespace Typography
} // namespace Utils
} // namespace Korvan
