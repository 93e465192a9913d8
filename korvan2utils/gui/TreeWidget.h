// GUI::TreeWidget: an expandable tree node: a caption with a "+"/"-" button and the child nodes, laid out
// below the caption and indented while the node is expanded, hidden while it is collapsed.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/String.h"
#include "korvan2utils/gui/Button.h"
#include "korvan2utils/gui/Skin.h"
#include "korvan2utils/gui/Widget.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

class TreeWidget : public Widget
{
public:
    TreeWidget(Skin* skin, String text);

    // The old caption is closed; the new one is a child but not a node.
    void SetLabel(Widget* label);
    Widget* GetLabel() { return label; }
    Button* GetExpandButton() { return expandButton; }
    bool IsExpanded() const { return expanded; }
    const Array<Widget*>& GetNodes() const { return nodes; }

    // Every child added this way becomes a node.
    int AddChild(Widget* child) override;
    // Throws when the widget is not a node (the caption and the button leave through the base).
    int RemoveChild(Widget* child) override;
    void Invalidate(Widget* self) override;
    void OnClick(Widget* sender, Input::MouseEvent event) override;
    void Update(Widget* self) override;

private:
    Array<Widget*> nodes;
    Widget* label;
    Button* expandButton;
    bool expanded;
    bool layoutNeeded;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
