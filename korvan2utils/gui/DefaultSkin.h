// GUI::DefaultSkin: the one skin, whose bitmaps are built at start from small pixel tables held in the
// program, so the GUI needs no image files.
#pragma once

#include "korvan2utils/gui/Panel.h"
#include "korvan2utils/gui/Skin.h"

#include <cstdint>

namespace Korvan
{
namespace Utils
{
namespace GUI
{

class DefaultSkin : public Skin
{
public:
    // Builds the bitmaps; pins nothing (the widgets pin what they show).
    explicit DefaultSkin(Draw2D::Blitter* blitter);

    Draw2D::Blitter* GetBlitter() override { return blitter; }
    Panel* CreatePanel() override;
    Panel* CreateBorderPanel() override;
    Button* CreateButton() override;
    Image* CreateCircleImage() override;
    Image* CreateArrowImage() override;
    Slider* CreateSlider() override;
    Gauge* CreateGauge() override;
    ScrollBar* CreateScrollBar() override;
    void SetFont(FontResource font) override { this->font = font; }
    FontResource GetFont() override { return font; }

    const BitmapResource* GetBevelSegments() const { return bevel; }
    const BitmapResource* GetBorderSegments() const { return border; }

    // A new RGBA bitmap whose pixels are the 0xAARRGGBB words in storage order, the bottom row first.
    static BitmapResource CreateBitmap(int width, int height, const uint32_t* words);

private:
    Draw2D::Blitter* blitter;
    BitmapResource bevel[9];
    BitmapResource border[9];
    BitmapResource ring;
    BitmapResource arrow;
    FontResource font;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
