// GUI::Button: the click flag and the click passed on with the button as sender.
#include "korvan2utils/gui/Button.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

bool Button::WasClicked()
{
    bool was = clicked;
    clicked = false;
    return was;
}

void Button::OnClick(Widget*, Input::MouseEvent event)
{
    clicked = true;
    if (GetParent())
        GetParent()->OnClick(this, event);
}

} // namespace GUI
} // namespace Utils
} // namespace Korvan
