// GUI::DefaultSlider: the value rules, the drag and the layout of track and thumb.
#include "korvan2utils/gui/DefaultSlider.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

// Changes a value by code or by dragging with the left button. A press starts the drag, moves add
// the pointer's horizontal travel times the sensitivity, and a release ends it. Drags go through
// SetValue like other callers, which marks the layout stale so that the next Update moves the
// thumb.
DefaultSlider::DefaultSlider(Skin* skin)
    : Slider(skin->GetBlitter()), sensitivity(1.0f), layoutStale(true), dragging(false), track(nullptr),
      thumb(nullptr), lastPointer(0, 0)
{
    track = skin->CreatePanel();
    track->SetColor(Math::Vector4t<unsigned char>(51, 51, 76, 255));
    thumb = skin->CreatePanel();
    thumb->SetColor(Math::Vector4t<unsigned char>(51, 102, 166, 255));
    Widget::AddChild(track);
    Widget::AddChild(thumb);
    SetSize(150, 20);
}

void DefaultSlider::SetMin(float x)
{
    range.SetMin(x);
    layoutStale = true;
}

void DefaultSlider::SetMax(float x)
{
    range.SetMax(x);
    layoutStale = true;
}

void DefaultSlider::SetSensitivity(float s)
{
    sensitivity = s;
    layoutStale = true;
}

void DefaultSlider::SetValue(float x)
{
    range.SetValue(x);
    layoutStale = true;
}

void DefaultSlider::Update(Widget*)
{
    if (!layoutStale)
        return;
    Math::Vector2t<int> size = GetSize();
    // Centres the 4-pixel track: at a height of 20 it starts at 8 and leaves 8 below.
    track->SetPosition(0, size.y / 2 - 2);
    track->SetSize(size.x, 4);
    thumb->SetPosition(static_cast<int>((size.x - 2) * range.Fraction()) + 1, 1);
    thumb->SetSize(10, size.y - 2);
    layoutStale = false;
}

void DefaultSlider::Invalidate(Widget*)
{
    layoutStale = true;
}

void DefaultSlider::OnMouseDown(Widget* sender, Input::MouseEvent event)
{
    // The sender is not tested, so a press on the track drags just as one on the thumb does, and
    // the value does not jump to the pointer.
    if (event.buttons == Input::MouseButtonLeft)
    {
        Focus();
        lastPointer = Math::Vector2t<int>(event.x, event.y);
        dragging = true;
    }
    Slider::OnMouseDown(sender, event);
}

void DefaultSlider::OnMouseMove(Widget* sender, Input::MouseEvent event)
{
    if (dragging)
    {
        int dx = event.x - lastPointer.x;
        // Renewed after each difference is taken, or travel already counted would be added again.
        lastPointer = Math::Vector2t<int>(event.x, event.y);
        // The travel is not scaled by the slider's width: 5 pixels at a sensitivity of 0.5 add
        // 2.5.
        SetValue(GetValue() + dx * sensitivity);
    }
    Slider::OnMouseMove(sender, event);
}

void DefaultSlider::OnMouseButtonReleased(Widget* sender, int button)
{
    dragging = false;
    Slider::OnMouseButtonReleased(sender, button);
}

} // namespace GUI
} // namespace Utils
} // namespace Korvan
