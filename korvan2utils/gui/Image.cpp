// GUI::Image and GUI::Rectangle: one quad rewritten after a change.
#include "korvan2utils/gui/Image.h"

#include <cstdint>

namespace Korvan
{
namespace Utils
{
namespace GUI
{

// Draws one bitmap as a single tinted quad. Changes only mark the quad stale; Update rewrites it
// from the widget's position, size and clip when needed, then draws it. The bitmap comes either
// from a pin the image takes itself or from an index lent to it, and a flag records which.
Image::Image(Draw2D::Blitter* blitter)
    : Widget(blitter), quadStale(true), bitmapIndex(-1), ownPin(false), quad(nullptr),
      color(255, 255, 255, 255)
{
    // A placeholder with no bitmap; the stale mark is set from the start, so the first Update
    // overwrites it before drawing.
    Draw2D::Quad empty = {0, 0, 0, 0, 0, 0, 0, 0, color, -1};
    quad = GetBlitter()->CreateQuads(1, &empty);
}

Image::~Image()
{
    if (quad)
        quad->Release();
}

void Image::SetBitmap(BitmapResource bitmap)
{
    // Only a pin of its own is given back: an index set from outside (the white bitmap of a rectangle)
    // belongs to whoever pinned it.
    if (bitmapIndex != -1 && ownPin)
        GetBlitter()->UnpinBitmap(bitmapIndex);
    bitmapIndex = GetBlitter()->PinBitmap(bitmap.Get());
    ownPin = true;
    // This replaces any earlier size, so a caller who wants the bitmap stretched must set the size
    // afterwards.
    SetSize(bitmap.Get()->GetWidth(), bitmap.Get()->GetHeight());
    quadStale = true;
}

void Image::SetBitmapIndex(int index)
{
    if (bitmapIndex != -1 && ownPin)
        GetBlitter()->UnpinBitmap(bitmapIndex);
    // The size is left as it was, unlike in SetBitmap.
    bitmapIndex = index;
    ownPin = false;
    quadStale = true;
}

void Image::SetColor(Math::Vector4t<unsigned char> c)
{
    color = c;
    quadStale = true;
}

void Image::Update(Widget*)
{
    if (quadStale)
    {
        Math::Vector2t<int> at = GetParentOrigin() + GetPosition();
        Math::Vector2t<int> size = GetSize();
        Math::Rect clip = GetClipRect();
        // The quad stores 16-bit numbers, so position, size and clip must fit in -32768 to 32767
        // to survive the casts.
        Draw2D::Quad q = {static_cast<int16_t>(at.x),
                          static_cast<int16_t>(at.y),
                          static_cast<int16_t>(size.x),
                          static_cast<int16_t>(size.y),
                          static_cast<int16_t>(clip.left),
                          static_cast<int16_t>(clip.top),
                          static_cast<int16_t>(clip.right),
                          static_cast<int16_t>(clip.bottom),
                          color,
                          bitmapIndex};
        GetBlitter()->SetQuads(quad, 0, 1, &q);
        quadStale = false;
    }
    // Outside the test, because an unchanged quad must still be drawn on each Update.
    GetBlitter()->DrawQuads(quad);
}

void Image::Invalidate(Widget*)
{
    quadStale = true;
}

Rectangle::Rectangle(Draw2D::Blitter* blitter) : Image(blitter)
{
    SetBitmapIndex(0);
}

} // namespace GUI
} // namespace Utils
} // namespace Korvan
