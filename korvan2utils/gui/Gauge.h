// GUI::Gauge: the interface of a read-only bar showing a value between a minimum and a maximum.
#pragma once

#include "korvan/math/Vector4t.h"
#include "korvan2utils/gui/Widget.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

class Gauge : public Widget
{
public:
    explicit Gauge(Draw2D::Blitter* blitter) : Widget(blitter) {}

    virtual void SetColor(Math::Vector4t<unsigned char> color) = 0;
    virtual void SetMin(float min) = 0;
    virtual void SetMax(float max) = 0;
    virtual void SetValue(float value) = 0;
    virtual float GetMin() = 0;
    virtual float GetMax() = 0;
    virtual float GetValue() = 0;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
