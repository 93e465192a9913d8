// GUI::ListBox: item widgets stacked top to bottom in a clipped area with a vertical scroll bar, scrolled
// by the bar or the wheel, the last pressed item highlighted by a panel drawn under the items.
#pragma once

#include "korvan/core/Array.h"
#include "korvan2utils/gui/Panel.h"
#include "korvan2utils/gui/ScrollBar.h"
#include "korvan2utils/gui/Skin.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

class ListBox : public Widget
{
public:
    explicit ListBox(Skin* skin);

    int GetSelectedIndex() const { return selectedIndex; }
    ScrollBar* GetScrollBar() { return scrollBar; }
    Widget* GetContent() { return content; }
    Panel* GetSelectionPanel() { return selectionPanel; }

    // The widget becomes an item, a child of the content.
    int AddChild(Widget* child) override;
    // Throws when the widget is not an item.
    int RemoveChild(Widget* child) override;
    void Update(Widget* self) override;
    void OnMouseDown(Widget* sender, Input::MouseEvent event) override;
    void OnMouseWheel(Widget* sender, Input::MouseEvent event) override;
    void Invalidate(Widget* self) override;
    // An item that leaves the content (closed, or moved elsewhere) is no longer an item.
    void OnChildRemoved(Widget* parent, Widget* child) override;

private:
    Array<Widget*> items;
    Widget* content;
    ScrollBar* scrollBar;
    Panel* background;
    Panel* selectionPanel;
    int scrollDistance;
    int contentHeight;
    int selectedIndex;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
