// Studio::MarkerWidget: the arrow's pixel table and the marker's parts.
#include "korvan2utils/studio/MarkerWidget.h"

#include "korvan/core/Managed.h"
#include "korvan2utils/gui/Panel.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

namespace
{

// These sizes fix the alpha table, the bitmap and the image widget alike, so the arrow is shown at
// one bitmap pixel per widget pixel. The line's position is derived from them too.
const int ArrowWidth = 14, ArrowHeight = 7;

// The arrow's coverage, top row first; every pixel is brown (0x57, 0x34, 0x00).
const unsigned char ArrowAlpha[ArrowHeight][ArrowWidth] = {
    {0, 0, 0, 0, 0, 0, 69, 21, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 78, 249, 210, 21, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 78, 249, 255, 255, 210, 21, 0, 0, 0, 0},
    {0, 0, 0, 78, 249, 255, 255, 255, 255, 207, 21, 0, 0, 0},
    {0, 0, 78, 249, 255, 255, 255, 255, 255, 255, 207, 21, 0, 0},
    {0, 78, 249, 255, 255, 255, 255, 255, 255, 255, 255, 207, 18, 0},
    {45, 198, 204, 204, 204, 204, 204, 204, 204, 204, 204, 204, 156, 3},
};

// The static resource is filled on the first call and handed out again on later ones, so all
// markers use one bitmap.
GUI::BitmapResource ArrowBitmap()
{
    static GUI::BitmapResource shared;
    if (!shared.IsValid())
    {
        Managed<Bitmap2D> bitmap(new Bitmap2D(ArrowWidth, ArrowHeight, Graphics::PixelFormatRGBA8));
        unsigned char* p = bitmap->GetData();
        for (int y = 0; y < ArrowHeight; ++y)
            for (int x = 0; x < ArrowWidth; ++x, p += 4)
            {
                // The colour is the same even where alpha is 0; the table alone shapes the arrow
                // and its soft edges. The pointer moves on four bytes per pixel, in the table's
                // own row order.
                p[0] = 0x57;
                p[1] = 0x34;
                p[2] = 0x00;
                p[3] = ArrowAlpha[y][x];
            }
        shared = GUI::BitmapResource(bitmap.Get());
    }
    return shared;
}

} // namespace

MarkerWidget::MarkerWidget(Draw2D::Blitter* blitter) : GUI::Widget(blitter), arrow(nullptr), line(nullptr)
{
    SetSize(2, 10000);
    arrow = new GUI::Image(blitter);
    arrow->SetBitmap(ArrowBitmap());
    arrow->SetSize(ArrowWidth, ArrowHeight);
    arrow->SetPosition(0, 0);
    line = new GUI::Rectangle(blitter);
    line->SetColor(Math::Vector4t<unsigned char>(0, 0, 0, 255));
    line->SetSize(1, 10000);
    // Column 14 / 2 - 1 = 6 is the arrow's tip, the strongest value in the table's top row.
    // Starting at 7 - 2 = 5, the line overlaps the arrow's last two rows, which leaves no gap
    // between them.
    line->SetPosition(ArrowWidth / 2 - 1, ArrowHeight - 2);
    AddChild(line);
    AddChild(arrow);
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
