// GUI::Image: one pinned bitmap stretched over the widget's rectangle and tinted by a colour.
#pragma once

#include "korvan/math/Vector4t.h"
#include "korvan2utils/gui/Panel.h"
#include "korvan2utils/gui/Widget.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

class Image : public Widget
{
public:
    // Allocates the one quad.
    explicit Image(Draw2D::Blitter* blitter);
    // Frees the quad; a pinned bitmap stays pinned.
    ~Image() override;

    // Pins the bitmap and takes its size.
    void SetBitmap(BitmapResource bitmap);
    // An index pinned by someone else; no pin is taken.
    void SetBitmapIndex(int index);
    void SetColor(Math::Vector4t<unsigned char> color);
    Math::Vector4t<unsigned char> GetColor() const { return color; }

    void Update(Widget* self) override;
    void Invalidate(Widget* self) override;

private:
    bool quadStale;
    int bitmapIndex;
    // Whether the index is a pin of this image's own, which it gives back when replaced.
    bool ownPin;
    Draw2D::Blitter::Quads* quad;
    Math::Vector4t<unsigned char> color;
};

// A solid rectangle: the blitter's white bitmap in the fill colour.
class Rectangle : public Image
{
public:
    explicit Rectangle(Draw2D::Blitter* blitter);
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
