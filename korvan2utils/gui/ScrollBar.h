// GUI::ScrollBar: the interface of a horizontal or vertical scroll bar with a draggable thumb; the owner
// reads the position.
#pragma once

#include "korvan2utils/gui/Widget.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

class ScrollBar : public Widget
{
public:
    explicit ScrollBar(Draw2D::Blitter* blitter) : Widget(blitter) {}

    // Below 1 counts as 1.
    virtual void SetStepCount(int count) = 0;
    virtual int GetStepCount() = 0;
    // Clamped to 0 .. step count - 1.
    virtual void SetScrollPosition(int position) = 0;
    virtual int GetScrollPosition() = 0;
    virtual void SetPageSize(int size) = 0;
    virtual int GetPageSize() = 0;
    virtual void SetHorizontal() = 0;
    virtual void SetVertical() = 0;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
