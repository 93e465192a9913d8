// GUI::Skin: the factory from which tool windows and controls get their look: framed panels, buttons,
// small icons, sliders, gauges and scroll bars, and the default font. Every widget it makes is new, its
// creation reference passed to the caller.
#pragma once

#include "korvan/core/Object.h"
#include "korvan2utils/draw2d/Blitter.h"
#include "korvan2utils/gui/Widget.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

class Panel;
class Button;
class Image;
class Slider;
class Gauge;
class ScrollBar;

class Skin : public Object
{
public:
    virtual ~Skin() {}

    virtual Draw2D::Blitter* GetBlitter() = 0;
    virtual Panel* CreatePanel() = 0;
    virtual Panel* CreateBorderPanel() = 0;
    virtual Button* CreateButton() = 0;
    virtual Image* CreateCircleImage() = 0;
    virtual Image* CreateArrowImage() = 0;
    virtual Slider* CreateSlider() = 0;
    virtual Gauge* CreateGauge() = 0;
    virtual ScrollBar* CreateScrollBar() = 0;
    virtual void SetFont(FontResource font) = 0;
    // A copy of the stored handle, empty until set.
    virtual FontResource GetFont() = 0;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
