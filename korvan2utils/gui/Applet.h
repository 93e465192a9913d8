// GUI::Applet: the floating tool window of the studio: a framed, movable, resizable and collapsible window
// with a coloured title bar, an icon, a title, a close button and a collapse button, and a content area for
// the tool's widgets. Mouse, click and focus notifications stop at the applet.
#pragma once

#include "korvan/core/String.h"
#include "korvan2utils/gui/Button.h"
#include "korvan2utils/gui/Image.h"
#include "korvan2utils/gui/Label.h"
#include "korvan2utils/gui/Panel.h"
#include "korvan2utils/gui/Skin.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

class Applet : public Widget
{
public:
    explicit Applet(Skin* skin);

    void SetTitle(String title);
    String GetTitle() const { return title; }
    Widget* GetContentPanel() { return content; }
    void ToggleCollapsed();
    bool IsCollapsed() const { return collapsed; }

    Button* GetCloseButton() { return closeButton; }
    Button* GetCollapseButton() { return collapseButton; }
    Label* GetTitleLabel() { return titleLabel; }

    // The tool's widgets go into the content.
    int AddChild(Widget* child) override;
    int RemoveChild(Widget* child) override;
    void Update(Widget* self) override;
    void Invalidate(Widget* self) override;
    void OnMouseDown(Widget* sender, Input::MouseEvent event) override;
    void OnMouseUp(Widget* sender, Input::MouseEvent event) override;
    void OnMouseLeave(Widget* sender) override;
    void OnClick(Widget* sender, Input::MouseEvent event) override;
    void OnMouseMove(Widget* sender, Input::MouseEvent event) override;
    void OnFocusGained(Widget* sender) override;
    void OnFocusLost(Widget* sender) override;
    // Tells the parent that the applet closes, then always answers yes.
    bool CanClose(Widget* closing) override;
    void OnMouseButtonReleased(Widget* sender, int button) override;
    void OnCapturedMouseMove(Input::MouseEvent event) override;

protected:
    bool contentStale;

private:
    bool InGrip(Input::MouseEvent event);
    // One drag or resize step; false when neither runs.
    bool Follow(Input::MouseEvent event, bool captured);

    String title;
    Panel* frame;
    Panel* body;
    Panel* titleBar;
    Button* closeButton;
    Button* collapseButton;
    Widget* content;
    Label* titleLabel;
    Image* icon;
    bool dragging;
    bool resizing;
    bool gripHover;
    bool collapsed;
    bool colorsStale;
    Math::Vector2t<int> dragAnchor;
    Math::Vector2t<int> savedSize;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
