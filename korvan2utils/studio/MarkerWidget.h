// Studio::MarkerWidget: the sequencer's play-position marker: a small arrow over a long vertical line.
#pragma once

#include "korvan2utils/gui/Image.h"
#include "korvan2utils/gui/Widget.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

class MarkerWidget : public GUI::Widget
{
public:
    explicit MarkerWidget(Draw2D::Blitter* blitter);

    GUI::Image* GetArrow() { return arrow; }
    GUI::Rectangle* GetLine() { return line; }

private:
    GUI::Image* arrow;
    GUI::Rectangle* line;
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
