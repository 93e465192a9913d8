// GUI::DefaultScrollBar: position and fraction, the thumb's layout and its drag.
#include "korvan2utils/gui/DefaultScrollBar.h"

#include "korvan/math/Scalar.h"

#include <cmath>

namespace Korvan
{
namespace Utils
{
namespace GUI
{

// Keeps the scroll state as a fraction and turns it into a step on request, so code can set a step
// while a drag sets a pixel offset. Setters and drags mark the layout stale, and the next Update
// measures the track and places the thumb. SetScrollPosition and OnMouseMove convert with the
// lengths from that last layout.
DefaultScrollBar::DefaultScrollBar(Skin* skin)
    : ScrollBar(skin->GetBlitter()), fraction(0), grabOffset(0), stepCount(1), pageSize(1), trackLength(0),
      thumbLength(0), thumbOffset(0), dragging(false), horizontal(false), layoutStale(true), track(nullptr),
      thumb(nullptr)
{
    track = skin->CreatePanel();
    track->SetColor(Math::Vector4t<unsigned char>(220, 220, 220, 220));
    thumb = skin->CreatePanel();
    thumb->SetColor(Math::Vector4t<unsigned char>(51, 102, 166, 255));
    Widget::AddChild(track);
    Widget::AddChild(thumb);
}

void DefaultScrollBar::SetStepCount(int count)
{
    // The count is a divisor in SetScrollPosition and sets the clamp's upper bound, so it must be
    // at least 1.
    if (count <= 0)
        count = 1;
    if (count == stepCount)
        return;
    // The fraction is kept, so the position moves in proportion: at 0.5, going from 11 to 21 steps
    // turns position 5 into 10.
    stepCount = count;
    layoutStale = true;
}

void DefaultScrollBar::SetScrollPosition(int position)
{
    position = Math::Clamp(position, 0, stepCount - 1);
    // The added 1 makes the rounding down in GetScrollPosition return the same step: of 10 steps,
    // position 3 is stored as 0.4 and read back as floor(9 * 0.4) = 3.
    fraction = static_cast<float>(position + 1) / stepCount;
    thumbOffset = static_cast<int>((trackLength - thumbLength) * fraction);
    layoutStale = true;
}

int DefaultScrollBar::GetScrollPosition()
{
    return static_cast<int>(std::floor((stepCount - 1) * fraction));
}

void DefaultScrollBar::SetPageSize(int size)
{
    pageSize = size;
    layoutStale = true;
}

void DefaultScrollBar::SetHorizontal()
{
    horizontal = true;
    layoutStale = true;
}

void DefaultScrollBar::SetVertical()
{
    horizontal = false;
    layoutStale = true;
}

void DefaultScrollBar::Update(Widget*)
{
    if (!layoutStale)
        return;
    Math::Vector2t<int> size = GetSize();
    trackLength = (horizontal ? size.x : size.y) - 4;
    // A page of 100 with 301 steps on a length of 200 gives a thumb of 50; the floor of 8 below
    // keeps it large enough to grab.
    float share = static_cast<float>(pageSize) / (pageSize + stepCount - 1) * trackLength;
    thumbLength = static_cast<int>(share > 8.0f ? share : 8.0f);
    if (horizontal)
    {
        thumb->SetPosition(thumbOffset + 2, 2);
        thumb->SetSize(thumbLength, size.y - 4);
    }
    else
    {
        thumb->SetPosition(2, thumbOffset + 2);
        thumb->SetSize(size.x - 4, thumbLength);
    }
    track->SetSize(size);
    layoutStale = false;
}

void DefaultScrollBar::Invalidate(Widget*)
{
    layoutStale = true;
}

int DefaultScrollBar::Axis(Input::MouseEvent event)
{
    return horizontal ? event.x : event.y;
}

int DefaultScrollBar::AbsoluteAxis()
{
    Math::Vector2t<int> at = GetParentOrigin() + GetPosition();
    return horizontal ? at.x : at.y;
}

void DefaultScrollBar::OnMouseDown(Widget* sender, Input::MouseEvent event)
{
    if (sender == thumb)
    {
        Focus();
        // Remembers where the thumb was gripped, so it does not jump: pressed 45 from the bar's
        // origin with the thumb at 40, the grip is 5, and moving to 65 puts the thumb at 60.
        grabOffset = Axis(event) - AbsoluteAxis() - thumbOffset;
        dragging = true;
    }
    ScrollBar::OnMouseDown(sender, event);
}

void DefaultScrollBar::OnMouseMove(Widget* sender, Input::MouseEvent event)
{
    if (dragging)
    {
        int room = trackLength - thumbLength;
        // On a track shorter than the thumb the room is negative; the clamp then gets the range 0
        // to 0, and the fraction becomes 0 without a division.
        thumbOffset = Math::Clamp(Axis(event) - AbsoluteAxis() - grabOffset, 0, Math::Max(room, 0));
        fraction = room > 0 ? static_cast<float>(thumbOffset) / room : 0.0f;
        layoutStale = true;
    }
    ScrollBar::OnMouseMove(sender, event);
}

void DefaultScrollBar::OnMouseButtonReleased(Widget* sender, int button)
{
    dragging = false;
    ScrollBar::OnMouseButtonReleased(sender, button);
}

} // namespace GUI
} // namespace Utils
} // namespace Korvan
