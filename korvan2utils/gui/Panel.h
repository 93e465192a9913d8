// GUI::Panel: a resizable frame drawn from nine bitmaps, a 3 x 3 grid of segments (fixed corners, edges
// stretched along one axis, the centre along both), tinted by a colour. Backgrounds, frames and bars of
// the other widgets are panels.
#pragma once

#include "korvan/math/Vector4t.h"
#include "korvan2utils/gui/Widget.h"
#include "korvan2utils/loaders/Bitmap2D.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

typedef Resource<Bitmap2D, ResourceTypeBitmap2D> BitmapResource;

class Panel : public Widget
{
public:
    explicit Panel(Draw2D::Blitter* blitter);
    // Frees the quads; the segment bitmaps stay pinned.
    ~Panel() override;

    void SetColor(Math::Vector4t<unsigned char> color);
    Math::Vector4t<unsigned char> GetColor() const { return color; }
    void SetMargins(int top, int left, int right, int bottom);
    // Segments 0-8 row by row from the top-left; pins the bitmap, unpinning the one it replaces.
    void SetSegment(int index, BitmapResource bitmap);

    void Update(Widget* self) override;
    void Invalidate(Widget* self) override;

private:
    void Build();

    Math::Vector4t<unsigned char> color;
    int topMargin;
    int leftMargin;
    int rightMargin;
    int bottomMargin;
    Draw2D::Blitter::Quads* quads;
    bool dirty;
    int segments[9];
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
