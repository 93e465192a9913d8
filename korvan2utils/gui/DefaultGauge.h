// GUI::DefaultGauge: a black background panel with a coloured bar as long as the value's share.
#pragma once

#include "korvan2utils/gui/Gauge.h"
#include "korvan2utils/gui/Panel.h"
#include "korvan2utils/gui/Skin.h"
#include "korvan2utils/gui/ValueRange.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

class DefaultGauge : public Gauge
{
public:
    explicit DefaultGauge(Skin* skin);

    void SetColor(Math::Vector4t<unsigned char> color) override;
    void SetMin(float min) override;
    void SetMax(float max) override;
    void SetValue(float value) override;
    float GetMin() override { return range.min; }
    float GetMax() override { return range.max; }
    float GetValue() override { return range.value; }

    Panel* GetBar() { return bar; }

    void Update(Widget* self) override;
    void Invalidate(Widget* self) override;

private:
    ValueRange range;
    bool layoutStale;
    Panel* background;
    Panel* bar;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
