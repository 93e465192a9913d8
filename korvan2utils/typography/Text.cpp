// Typography::Text: the layout of one line into quads.
#include "korvan2utils/typography/Text.h"

#include "korvan/core/Array.h"

namespace Korvan
{
namespace Utils
{
namespace Typography
{

// Lays out the string once, in the constructor: a pen starts at the ascender line and moves by
// each character's advance, while glyph offsets and sizes shape the quads. The finished array goes
// to the blitter in one call, and Draw only queues the group that came back. An empty string gives
// width 0 but still the full line height.
Text::Text(Draw2D::Blitter* blitter, FontFace* font, Math::Vector4t<unsigned char> colour, String text,
           Math::Vector2t<int> position, Math::Rect clip, int pinMode)
    : position(position), size(0, 0)
{
    blitter->AddRef();
    this->blitter = blitter;
    const int* table = blitter->PinFont(font, pinMode);
    const int count = text.GetLength();
    const char* characters = text.GetCString();
    Array<Draw2D::Quad> layout;
    layout.SetCount(count);
    Math::Vector2t<int> pen(position.x, position.y + font->GetAscender());
    for (int i = 0; i < count; ++i)
    {
        // Through unsigned char, since a plain char may be signed and a code above 127 would then
        // index the table below zero.
        const int c = static_cast<unsigned char>(characters[i]);
        const Math::Vector2t<int> offset = font->GetGlyphOffset(c);
        const Bitmap2D* glyph = font->GetGlyphBitmap(c);
        Draw2D::Quad& q = layout[i];
        q.x = static_cast<int16_t>(pen.x + offset.x);
        q.y = static_cast<int16_t>(pen.y + offset.y);
        // A code without a bitmap still gets a quad, of zero size, so quads and characters keep
        // the same index.
        q.width = static_cast<int16_t>(glyph ? glyph->GetWidth() : 0);
        q.height = static_cast<int16_t>(glyph ? glyph->GetHeight() : 0);
        q.clipLeft = static_cast<int16_t>(clip.left);
        q.clipTop = static_cast<int16_t>(clip.top);
        q.clipRight = static_cast<int16_t>(clip.right);
        q.clipBottom = static_cast<int16_t>(clip.bottom);
        q.color = colour;
        q.bitmap = table[c];
        pen.x += font->GetAdvance(c);
    }
    size = Math::Vector2t<int>(pen.x - position.x, font->GetAscender() + font->GetDescender());
    quads = blitter->CreateQuads(count, layout.GetData());
}

Text::~Text() {}

void Text::Draw()
{
    blitter->DrawQuads(quads.Get());
}

// Gives the same width as GetSize().x of a built text, without needing a blitter.
int Text::MeasureWidth(FontFace* font, String text)
{
    int width = 0;
    const char* characters = text.GetCString();
    for (int i = 0; i < text.GetLength(); ++i)
        width += font->GetAdvance(static_cast<unsigned char>(characters[i]));
    return width;
}

} // namespace Typography
} // namespace Utils
} // namespace Korvan
