// GUI::Label: the text rebuilt after every change, aligned by integer offsets.
#include "korvan2utils/gui/Label.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

// Shows one text, rebuilt as a laid-out object when its content, colour, alignment or place has
// changed. Setters and Invalidate mark the layout stale, and Update rebuilds once and then draws.
// The size queries need a layout earlier than that, so they make one if none exists yet.
Label::Label(Draw2D::Blitter* blitter) : Label(blitter, String("")) {}

Label::Label(Draw2D::Blitter* blitter, String text)
    : Widget(blitter), text(text), layoutStale(true), laidOut(nullptr), color(255, 255, 255, 255),
      horizontalAlignment(AlignLeft), verticalAlignment(AlignTop)
{
    SetSize(100, 15);
}

Label::~Label()
{
    if (laidOut)
        laidOut->Release();
}

void Label::SetText(String t)
{
    // An equal text returns early, so setting the same text repeatedly costs no new layout.
    if (t == text)
        return;
    text = t;
    layoutStale = true;
}

void Label::SetColor(Math::Vector4t<unsigned char> c)
{
    if (c == color)
        return;
    color = c;
    layoutStale = true;
}

void Label::SetAlignment(int horizontal, int vertical)
{
    if (horizontal == horizontalAlignment && vertical == verticalAlignment)
        return;
    horizontalAlignment = horizontal;
    verticalAlignment = vertical;
    layoutStale = true;
}

void Label::Layout()
{
    Typography::FontFace* font = GetFontFacePointer();
    Math::Vector2t<int> size = GetSize();
    int textWidth = Typography::Text::MeasureWidth(font, text);
    Math::Vector2t<int> offset(0, 0);
    // In a width of 100 a text of 40 starts at 30. A text of 120 gets -10 and runs over equally on
    // both sides, where the clip decides what shows.
    if (horizontalAlignment == AlignCenter)
        offset.x = (size.x - textWidth) / 2;
    else if (horizontalAlignment == AlignRight)
        offset.x = size.x - textWidth;
    if (verticalAlignment == AlignCenter)
        offset.y = (size.y - font->GetLineHeight()) / 2;
    else if (verticalAlignment == AlignBottom)
        offset.y = size.y - font->GetLineHeight();
    // At the root there is no parent to clip by: the whole coordinate range.
    Math::Rect clip = GetParent() ? GetParent()->GetClipRect() : Math::Rect(0, 0, 32767, 32767);
    // Colour, position and clip are handed over at construction, which is why a change to one of
    // them needs a whole new layout.
    Typography::Text* made = new Typography::Text(GetBlitter(), font, color, text,
                                                  GetParentOrigin() + GetPosition() + offset, clip, 1);
    if (laidOut)
        laidOut->Release();
    laidOut = made;
}

void Label::LayOutOnce()
{
    // The stale mark is left set, so the next Update still lays out again with the final position
    // and size.
    if (!laidOut)
        Layout();
}

Math::Vector2t<int> Label::GetTextSize()
{
    LayOutOnce();
    return laidOut->GetSize();
}

void Label::FitToText()
{
    SetSize(GetTextSize());
    // The alignment offsets depend on the size just set, so the text must be placed again.
    layoutStale = true;
}

void Label::FitWidth()
{
    SetSize(GetTextSize().x, GetSize().y);
    layoutStale = true;
}

void Label::FitHeight()
{
    SetSize(GetSize().x, GetTextSize().y);
    layoutStale = true;
}

void Label::Update(Widget*)
{
    if (layoutStale)
    {
        Layout();
        layoutStale = false;
    }
    laidOut->Draw();
}

void Label::Invalidate(Widget*)
{
    layoutStale = true;
}

} // namespace GUI
} // namespace Utils
} // namespace Korvan
