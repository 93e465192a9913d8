// A font made in the test: every glyph a 4 x 8 block of full coverage hanging from the line's top, the
// pen advancing 5 pixels ('W' 6, '|' a 1 x 10 bar); ascender 8, descender 2, line height 10.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan2utils/gui/Widget.h"
#include "korvan2utils/typography/FontFace.h"

#include <cstring>

namespace GuiTesting
{

inline Korvan::Utils::GUI::FontResource MakeTestFont()
{
    using namespace Korvan;
    using namespace Korvan::Utils;
    Managed<Typography::FontFace> font(new Typography::FontFace);
    Managed<Bitmap2D> block(new Bitmap2D(4, 8, Graphics::PixelFormatLuminance8));
    std::memset(block->GetData(), 255, 32);
    Managed<Bitmap2D> bar(new Bitmap2D(1, 10, Graphics::PixelFormatLuminance8));
    std::memset(bar->GetData(), 255, 10);
    font->SetAscender(8);
    font->SetDescender(2);
    font->SetLineHeight(10);
    for (int c = 0; c < 256; ++c)
    {
        unsigned char code = static_cast<unsigned char>(c);
        font->SetGlyphBitmap(code, c == '|' ? bar.Get() : block.Get());
        font->SetAdvance(code, c == 'W' ? 6 : 5);
        font->SetGlyphOffset(code, Math::Vector2t<int>(0, -8));
    }
    return GUI::FontResource(font.Get());
}

} // namespace GuiTesting
