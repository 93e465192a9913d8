// Typography::Text: one line of text laid out with a font face into a group of the blitter's quads. A text
// is immutable: to change it, its owner builds a new one.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan/core/Object.h"
#include "korvan/core/String.h"
#include "korvan/math/Rect.h"
#include "korvan/math/Vector2t.h"
#include "korvan/math/Vector4t.h"
#include "korvan2utils/draw2d/Blitter.h"
#include "korvan2utils/typography/FontFace.h"

namespace Korvan
{
namespace Utils
{
namespace Typography
{

class Text : public Object
{
public:
    // Pins the font (pin mode 1 shows codes below 32 and above 126 as '?') and allocates one quad per
    // character, the pen running along the baseline from the position's x and y + ascender. No kerning, no
    // line breaks. Fails as Blitter::CreateQuads does when the blitter is full.
    Text(Draw2D::Blitter* blitter, FontFace* font, Math::Vector4t<unsigned char> colour, String text,
         Math::Vector2t<int> position, Math::Rect clip, int pinMode);
    // Frees the quads; the font stays pinned.
    virtual ~Text();

    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    // Queues the quads; only between Blitter::Begin and Blitter::End.
    void Draw();
    // (pen advance of the whole string, ascender + descender).
    Math::Vector2t<int> GetSize() const { return size; }

    // The sum of the advances of the characters.
    static int MeasureWidth(FontFace* font, String text);

private:
    Managed<Draw2D::Blitter> blitter;
    Managed<Draw2D::Blitter::Quads> quads;
    [[maybe_unused]] Math::Vector2t<int> position; // as passed to the constructor, which lays the text out
    Math::Vector2t<int> size;
};

} // namespace Typography
} // namespace Utils
} // namespace Korvan
