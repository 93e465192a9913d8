// GUI::Panel: nine quads laid out by the margins.
#include "korvan2utils/gui/Panel.h"

#include "korvan/core/Exception.h"

#include <cstdint>

namespace Korvan
{
namespace Utils
{
namespace GUI
{

// Caches a nine-segment frame as quads in window coordinates and redraws them from the cache.
// Changes of colour, margins, segments or placement mark it dirty, and the next Update rebuilds
// the quads before drawing. All nine segments must be set before the first Update, or Build
// throws.
Panel::Panel(Draw2D::Blitter* blitter)
    : Widget(blitter), color(255, 255, 255, 255), topMargin(2), leftMargin(2), rightMargin(2),
      bottomMargin(2), quads(nullptr), dirty(true)
{
    // -1 marks an empty segment: SetSegment then has nothing to unpin, and Build refuses to run.
    for (int& s : segments)
        s = -1;
}

Panel::~Panel()
{
    if (quads)
        quads->Release();
}

void Panel::SetColor(Math::Vector4t<unsigned char> c)
{
    color = c;
    dirty = true;
}

void Panel::SetMargins(int top, int left, int right, int bottom)
{
    topMargin = top;
    leftMargin = left;
    rightMargin = right;
    bottomMargin = bottom;
    dirty = true;
}

void Panel::SetSegment(int index, BitmapResource bitmap)
{
    if (segments[index] != -1)
        GetBlitter()->UnpinBitmap(segments[index]);
    segments[index] = GetBlitter()->PinBitmap(bitmap.Get());
    dirty = true;
}

void Panel::Build()
{
    for (int s : segments)
        if (s == -1)
            throw Exception("GUI::Panel::Build(): All segment bitmaps not set");
    Math::Vector2t<int> size = GetSize();
    Math::Vector2t<int> at = GetParentOrigin() + GetPosition();
    // The margins fix the outer columns and rows, and the middle takes the rest. A 100 x 40 panel
    // with margins of 2 has columns at 0, 2 and 98 with widths 2, 96 and 2, and rows at 0, 2 and
    // 38 with heights 2, 36 and 2.
    const int columnX[3] = {0, leftMargin, size.x - rightMargin};
    const int columnW[3] = {leftMargin, size.x - leftMargin - rightMargin, rightMargin};
    const int rowY[3] = {0, topMargin, size.y - bottomMargin};
    const int rowH[3] = {topMargin, size.y - topMargin - bottomMargin, bottomMargin};
    // At the root there is no parent to clip by: the whole coordinate range.
    Math::Rect clip = GetParent() ? GetParent()->GetClipRect() : Math::Rect(0, 0, 32767, 32767);
    Draw2D::Quad built[9];
    for (int k = 0; k < 9; ++k)
    {
        // Segment 5, for example, is column 2, row 1: the right edge.
        int column = k % 3, row = k / 3;
        built[k] = {static_cast<int16_t>(at.x + columnX[column]),
                    static_cast<int16_t>(at.y + rowY[row]),
                    static_cast<int16_t>(columnW[column]),
                    static_cast<int16_t>(rowH[row]),
                    static_cast<int16_t>(clip.left),
                    static_cast<int16_t>(clip.top),
                    static_cast<int16_t>(clip.right),
                    static_cast<int16_t>(clip.bottom),
                    color,
                    segments[k]};
    }
    // Later builds overwrite the same nine quads, so the destructor has one object to release.
    if (!quads)
        quads = GetBlitter()->CreateQuads(9, built);
    else
        GetBlitter()->SetQuads(quads, 0, 9, built);
    dirty = false;
}

void Panel::Update(Widget*)
{
    if (dirty)
        Build();
    GetBlitter()->DrawQuads(quads);
}

void Panel::Invalidate(Widget*)
{
    dirty = true;
}

} // namespace GUI
} // namespace Utils
} // namespace Korvan
