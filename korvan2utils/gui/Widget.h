// GUI::Widget: the base of every element of the GUI toolkit and of every studio tool window.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/input/MouseEvent.h"
#include "korvan/math/Vector2t.h"
#include "korvan2utils/xml/Element.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

class Widget : public Object
{
public:
    Widget() {}
    virtual ~Widget() {}

    // A new element tree that describes the widget, owned by the caller; null when it is not saved.
    virtual Xml::Element* SaveToXml();
    // key is the engine key code (or the character), kind the key event kind; the result is not used.
    virtual int HandleKeyEvent(int key, int kind);
    // position is the event's (x, y) in client coordinates; the result is not used.
    virtual int HandleMouseEvent(Math::Vector2t<int> position, Input::MouseEvent event);
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
