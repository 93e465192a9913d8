// GUI::TreeWidget: nodes, caption, the expand button and the layout.
#include "korvan2utils/gui/TreeWidget.h"

#include "korvan2utils/gui/Label.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

// Builds a tree node whose layout is put off: changes to nodes, caption or expansion just set
// layoutNeeded, and Update does the work when the widget is next rendered. Update places caption
// and nodes, fits the height to them and invalidates the parent, so an enclosing tree lays itself
// out again in turn.
TreeWidget::TreeWidget(Skin* skin, String text)
    : Widget(skin->GetBlitter()), label(nullptr), expandButton(nullptr), expanded(false), layoutNeeded(true)
{
    expandButton = skin->CreateButton();
    expandButton->SetText("+");
    expandButton->SetSize(12, 12);
    expandButton->SetPosition(0, 0);
    expandButton->Hide();
    // The base call keeps the button out of nodes; this class's AddChild would list it as one.
    Widget::AddChild(expandButton);
    label = new Label(skin->GetBlitter(), text);
    Widget::AddChild(label);
    SetClipping(true);
}

void TreeWidget::SetLabel(Widget* newLabel)
{
    // Closing goes through RemoveChild, which lets the caption leave through the base while it is still
    // the caption.
    if (label)
        label->Close();
    label = newLabel;
    Widget::AddChild(label);
    label->SetPosition(15, 0);
    layoutNeeded = true;
}

int TreeWidget::AddChild(Widget* child)
{
    int index = Widget::AddChild(child);
    if (nodes.IndexOf(child) < 0)
        nodes.Add(child);
    layoutNeeded = true;
    return index;
}

int TreeWidget::RemoveChild(Widget* child)
{
    if (child == label || child == expandButton)
        return Widget::RemoveChild(child);
    int index = Widget::RemoveChild(child);
    nodes.Remove(child);
    layoutNeeded = true;
    return index;
}

void TreeWidget::Invalidate(Widget*)
{
    layoutNeeded = true;
}

void TreeWidget::OnClick(Widget* sender, Input::MouseEvent event)
{
    // The parents hear of the click first. Clicks from nested trees bubble through here too, so
    // the sender is compared with this tree's own button.
    Widget::OnClick(sender, event);
    if (sender != expandButton)
        return;
    expanded = !expanded;
    expandButton->SetText(expanded ? "-" : "+");
    if (GetParent())
        GetParent()->Invalidate(this);
    layoutNeeded = true;
}

void TreeWidget::Update(Widget* self)
{
    if (self != this || !layoutNeeded)
        return;
    if (nodes.GetCount() == 0)
    {
        label->SetPosition(0, 0);
        expandButton->Hide();
    }
    else
    {
        label->SetPosition(15, 0);
        expandButton->SetVisible(true);
    }
    // With a caption 20 high and two nodes 20 high, the expanded nodes stand at 25 and 47 and the
    // height becomes 69; collapsed it is 25.
    int y = label->GetSize().y + 5;
    for (int i = 0; i < nodes.GetCount(); ++i)
    {
        Widget* node = nodes[i];
        if (expanded)
        {
            node->SetVisible(true);
            node->SetPosition(25, y);
            y += node->GetSize().y + 2;
        }
        else
            node->Hide();
    }
    SetSize(GetSize().x, y);
    if (GetParent())
        GetParent()->Invalidate(this);
    // Cleared last, because SetSize above calls Invalidate, which sets the flag again.
    layoutNeeded = false;
}

} // namespace GUI
} // namespace Utils
} // namespace Korvan
