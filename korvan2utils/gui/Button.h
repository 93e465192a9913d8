// GUI::Button: the push button's interface. A click on the button or on any of its parts reaches the
// owner as a click of the button.
#pragma once

#include "korvan/core/String.h"
#include "korvan2utils/gui/Widget.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

class Button : public Widget
{
public:
    explicit Button(Draw2D::Blitter* blitter) : Widget(blitter), clicked(false) {}

    // Whether the button was clicked since the last call; clears the flag.
    virtual bool WasClicked();
    virtual void SetText(String text) = 0;
    virtual String GetText() = 0;

    void OnClick(Widget* sender, Input::MouseEvent event) override;

private:
    bool clicked;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
