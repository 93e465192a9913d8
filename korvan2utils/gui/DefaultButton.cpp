// GUI::DefaultButton: layout, the glow animation and the press state.
#include "korvan2utils/gui/DefaultButton.h"

#include "korvan/platform/Clock.h"

#include <cmath>

namespace Korvan
{
namespace Utils
{
namespace GUI
{

// Shows a label on a nine-part panel and animates the panel's colour from the clock. The mouse
// handlers only record state and the time hovering began; Update turns these into a colour, so it
// has to be called regularly for the glow to move. Once the button has been idle for 0.25 clock
// units, the plain colour is restored and Update leaves the panel alone.
DefaultButton::DefaultButton(Draw2D::Blitter* blitter, const BitmapResource* segments)
    : Button(blitter), background(nullptr), label(nullptr), text(""), animating(false), hover(false),
      pressed(false), pressTime(0), lastActiveTime(0), hoverStartTime(0), glow(0), pressDepth(0)
{
    background = new Panel(blitter);
    for (int i = 0; i < 9; ++i)
        background->SetSegment(i, segments[i]);
    background->SetColor(Math::Vector4t<unsigned char>(255, 255, 255, 255));
    label = new Label(blitter, String("Button"));
    label->SetAlignment(Label::AlignCenter, Label::AlignCenter);
    label->SetColor(Math::Vector4t<unsigned char>(0, 0, 0, 255));
    Widget::AddChild(background);
    Widget::AddChild(label);
    SetSize(100, 25);
    Invalidate(this);
}

void DefaultButton::SetText(String t)
{
    text = t;
    label->SetText(t);
}

void DefaultButton::Update(Widget* self)
{
    if (self != this)
        return;
    double now = GetClockTime();
    // A press takes precedence over hovering and holds the glow at 0.
    if (pressed)
    {
        pressTime = lastActiveTime = now;
        pressDepth = -0.48;
        glow = 0;
        animating = true;
    }
    else if (hover)
    {
        lastActiveTime = now;
        // Swings between 0 and 2 and starts at 1; values above 1 are capped further down.
        glow = std::sin((now - hoverStartTime) * 4) + 1;
        animating = true;
    }
    double fade = 1 - (now - lastActiveTime) * 4;
    double pressFade = 1 - (now - pressTime) * 8;
    if (fade < 0)
        fade = 0;
    if (pressFade < 0)
        pressFade = 0;
    if (!animating)
        return;
    if (now - lastActiveTime > 0.25)
    {
        background->SetColor(Math::Vector4t<unsigned char>(255, 255, 255, 255));
        animating = false;
        return;
    }
    double g = glow * fade;
    if (g > 1)
        g = 1;
    // A full glow gives alpha 205. With glow 1, 0.125 units after the pointer left, fade is 0.5
    // and alpha 230.
    int alpha = static_cast<int>(255 - g * 50);
    int grey = static_cast<int>(255 - 2 * pressDepth * pressFade);
    // With these constants the grey only reaches 255 or beyond; the colour keeps it in its byte.
    if (grey > 255)
        grey = 255;
    background->SetColor(
        Math::Vector4t<unsigned char>(static_cast<unsigned char>(grey), static_cast<unsigned char>(grey),
                                      static_cast<unsigned char>(grey), static_cast<unsigned char>(alpha)));
}

void DefaultButton::Invalidate(Widget* self)
{
    if (self != this || !background)
        return;
    background->SetSize(GetSize());
    label->SetSize(GetSize());
}

void DefaultButton::OnMouseEnter(Widget*)
{
    // A repeated enter while already hovering must not restart the swing.
    if (!hover)
        hoverStartTime = GetClockTime();
    hover = true;
}

void DefaultButton::OnMouseLeave(Widget*)
{
    hover = false;
}

void DefaultButton::OnMouseDown(Widget*, Input::MouseEvent event)
{
    if (event.buttons == Input::MouseButtonLeft)
        pressed = true;
}

void DefaultButton::OnMouseUp(Widget*, Input::MouseEvent event)
{
    if (event.buttons == Input::MouseButtonLeft)
        pressed = false;
}

// Unlike OnMouseUp, this clears the press whichever button was released.
void DefaultButton::OnMouseButtonReleased(Widget*, int)
{
    pressed = false;
}

void DefaultButton::OnDoubleClick(Widget*, Input::MouseEvent event)
{
    // Sent on with the button as sender, as for clicks, but without setting the clicked flag.
    if (GetParent())
        GetParent()->OnDoubleClick(this, event);
}

} // namespace GUI
} // namespace Utils
} // namespace Korvan
