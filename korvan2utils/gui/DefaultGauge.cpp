// GUI::DefaultGauge: the value rules and the bar's layout.
#include "korvan2utils/gui/DefaultGauge.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

// Shows a value as a coloured bar over a black panel, both made by the skin. The value setters
// store into the range and mark the layout stale; the next Update sizes the bar from the range's
// fraction and clears the mark.
DefaultGauge::DefaultGauge(Skin* skin)
    : Gauge(skin->GetBlitter()), layoutStale(true), background(nullptr), bar(nullptr)
{
    background = skin->CreatePanel();
    background->SetColor(Math::Vector4t<unsigned char>(0, 0, 0, 255));
    bar = skin->CreatePanel();
    bar->SetColor(Math::Vector4t<unsigned char>(51, 102, 166, 255));
    Widget::AddChild(background);
    Widget::AddChild(bar);
    SetSize(150, 20);
}

void DefaultGauge::SetColor(Math::Vector4t<unsigned char> color)
{
    bar->SetColor(color);
    layoutStale = true;
}

void DefaultGauge::SetMin(float x)
{
    range.SetMin(x);
    layoutStale = true;
}

void DefaultGauge::SetMax(float x)
{
    range.SetMax(x);
    layoutStale = true;
}

void DefaultGauge::SetValue(float x)
{
    range.SetValue(x);
    layoutStale = true;
}

void DefaultGauge::Update(Widget*)
{
    if (!layoutStale)
        return;
    Math::Vector2t<int> size = GetSize();
    background->SetPosition(0, 0);
    background->SetSize(size);
    bar->SetPosition(1, 1);
    // The bar sits one pixel inside the background on each side, and its width is cut to whole
    // pixels: at 150 by 20 and a fraction of 0.25 it is 37 by 18.
    bar->SetSize(static_cast<int>((size.x - 2) * range.Fraction()), size.y - 2);
    layoutStale = false;
}

void DefaultGauge::Invalidate(Widget*)
{
    layoutStale = true;
}

} // namespace GUI
} // namespace Utils
} // namespace Korvan
