// GUI::Widget: the base behaviour of a widget.
#include "korvan2utils/gui/Widget.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

Xml::Element* Widget::SaveToXml()
{
    return nullptr;
}

int Widget::HandleKeyEvent(int key, int kind)
{
    return 0;
}

int Widget::HandleMouseEvent(Math::Vector2t<int> position, Input::MouseEvent event)
{
    return 0;
}

} // namespace GUI
} // namespace Utils
} // namespace Korvan
