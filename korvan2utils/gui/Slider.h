// GUI::Slider: the interface of a horizontal value slider dragged with the mouse.
#pragma once

#include "korvan2utils/gui/Widget.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

class Slider : public Widget
{
public:
    explicit Slider(Draw2D::Blitter* blitter) : Widget(blitter) {}

    virtual void SetMin(float min) = 0;
    virtual void SetMax(float max) = 0;
    // Value change per pixel dragged.
    virtual void SetSensitivity(float sensitivity) = 0;
    virtual void SetValue(float value) = 0;
    virtual float GetMin() = 0;
    virtual float GetMax() = 0;
    virtual float GetSensitivity() = 0;
    virtual float GetValue() = 0;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
