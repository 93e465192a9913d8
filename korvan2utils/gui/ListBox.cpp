// GUI::ListBox: the layout of the items by the scroll distance, selection by height and the wheel.
#include "korvan2utils/gui/ListBox.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

// Stacks item widgets in a clipped content widget and shifts them by the scroll bar's position.
// Update redoes the whole layout on each call: it sums the item heights, reads the scroll
// distance, feeds the bar its new limits and places the items. A press walks the same stack of
// heights to find the selected index, which the next Update turns into the highlight.
ListBox::ListBox(Skin* skin)
    : Widget(skin->GetBlitter()), content(nullptr), scrollBar(nullptr), background(nullptr),
      selectionPanel(nullptr), scrollDistance(0), contentHeight(0), selectedIndex(-1)
{
    background = skin->CreatePanel();
    // Called by its qualified name because this class's own AddChild passes widgets to the
    // content, which is still null here.
    Widget::AddChild(background);
    selectionPanel = skin->CreatePanel();
    selectionPanel->SetColor(Math::Vector4t<unsigned char>(51, 102, 166, 255));
    Widget::AddChild(selectionPanel);
    content = new Widget(skin->GetBlitter());
    content->SetClipping(true);
    Widget::AddChild(content);
    scrollBar = skin->CreateScrollBar();
    Widget::AddChild(scrollBar);
    SetClipping(true);
}

int ListBox::AddChild(Widget* child)
{
    int index = content->AddChild(child);
    // Keeps each widget in the list once; a second entry would count its height twice.
    if (!(items.IndexOf(child) != -1))
        items.Add(child);
    return index;
}

int ListBox::RemoveChild(Widget* child)
{
    if (!(items.IndexOf(child) != -1))
        items.Remove(child); // throws "The Array doesn't contain the given value"
    int index = content->RemoveChild(child);
    // Tested again because OnChildRemoved may already have dropped the item while the content
    // removed it.
    if ((items.IndexOf(child) != -1))
        items.Remove(child);
    return index;
}

void ListBox::OnChildRemoved(Widget* parent, Widget* child)
{
    // Removals from other parents do not concern the item list.
    if (parent == content && (items.IndexOf(child) != -1))
        items.Remove(child);
    Widget::OnChildRemoved(parent, child);
}

void ListBox::Update(Widget*)
{
    Math::Vector2t<int> size = GetSize();
    contentHeight = 0;
    for (int i = 0; i < items.GetCount(); ++i)
        contentHeight += items[i]->GetSize().y;
    // Read before the step count is renewed below, so a change in content height affects the
    // distance only at the next Update.
    scrollDistance = scrollBar->GetScrollPosition();
    content->SetPosition(2, 2);
    content->SetSize(size.x - 14, size.y - 4);
    scrollBar->SetPosition(size.x - 10, 0);
    scrollBar->SetSize(10, size.y);
    // One step stands for one pixel of content, so the bar's position serves directly as the
    // scroll distance.
    scrollBar->SetStepCount(contentHeight > 0 ? contentHeight : 0);
    scrollBar->SetPageSize(size.y);
    background->SetSize(size);
    selectionPanel->SetVisible(false);
    int y = -scrollDistance;
    for (int i = 0; i < items.GetCount(); ++i)
    {
        Widget* item = items[i];
        int height = item->GetSize().y;
        // Keeps items that overlap the view even partly: with heights of 20 and a distance of 25,
        // the first ends at -5 and is hidden, while the second spans -5 to 15 and shows.
        if (y + height > 0 && y < size.y)
        {
            item->SetVisible(true);
            item->SetPosition(2, y);
        }
        else
            item->SetVisible(false);
        if (i == selectedIndex)
        {
            selectionPanel->SetVisible(true);
            selectionPanel->SetPosition(item->GetPosition());
            selectionPanel->SetSize(item->GetSize());
        }
        y += height;
    }
}

void ListBox::OnMouseDown(Widget* sender, Input::MouseEvent e)
{
    Widget::OnMouseDown(sender, e);
    Math::Vector2t<int> local = GlobalToLocal(Math::Vector2t<int>(e.x, e.y));
    int y0 = -scrollDistance;
    for (int i = 0; i < items.GetCount(); ++i)
    {
        int height = items[i]->GetSize().y;
        // A press below the last item matches nothing and leaves the selection as it was.
        if (y0 < local.y && local.y < y0 + height)
        {
            selectedIndex = i;
            break;
        }
        y0 += height;
    }
}

void ListBox::OnMouseWheel(Widget* sender, Input::MouseEvent e)
{
    Widget::OnMouseWheel(sender, e);
    // A positive wheel value scrolls up: 120 at position 50 gives 38.
    scrollBar->SetScrollPosition(static_cast<int>(scrollBar->GetScrollPosition() - e.wheel * 0.1));
}

// Nothing to mark, since Update keeps no stale flag and lays out each time.
void ListBox::Invalidate(Widget*) {}

} // namespace GUI
} // namespace Utils
} // namespace Korvan
