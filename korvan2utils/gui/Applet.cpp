// GUI::Applet: the parts' layout, the colours, dragging, resizing, collapsing and closing.
#include "korvan2utils/gui/Applet.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

// Builds a tool window from skin parts and steers it with the mouse. Invalidate lays the parts out
// from the window's size, while Update recolours them once colorsStale is set. A left press on the
// title label or in the corner grip sets a flag and an anchor, Follow applies the pointer's
// movement since that anchor, and a release clears the flags. Widgets added from outside land in
// the content panel, so the window's own parts have to go through the base class.
Applet::Applet(Skin* skin)
    : Widget(skin->GetBlitter()), contentStale(true), title("Applet"), frame(nullptr), body(nullptr),
      titleBar(nullptr), closeButton(nullptr), collapseButton(nullptr), content(nullptr), titleLabel(nullptr),
      icon(nullptr), dragging(false), resizing(false), gripHover(false), collapsed(false), colorsStale(true),
      dragAnchor(0, 0), savedSize(0, 0)
{
    frame = skin->CreateBorderPanel();
    frame->SetColor(Math::Vector4t<unsigned char>(255, 255, 255, 32));
    body = skin->CreatePanel();
    titleBar = skin->CreatePanel();
    // Holds only until the first Update, which picks the colour by focus because colorsStale
    // starts out true.
    titleBar->SetColor(Math::Vector4t<unsigned char>(25, 90, 204, 255));
    closeButton = skin->CreateButton();
    closeButton->SetText("X");
    collapseButton = skin->CreateButton();
    collapseButton->SetText(">");
    content = new Widget(skin->GetBlitter());
    content->SetClipping(true);
    titleLabel = new Label(skin->GetBlitter(), title);
    titleLabel->SetPosition(20, 0);
    titleLabel->SetAlignment(Label::AlignLeft, Label::AlignCenter);
    icon = skin->CreateCircleImage();
    icon->SetPosition(6, 6);
    // The base operations: this class's own AddChild sends widgets to the content.
    Widget::AddChild(frame);
    Widget::AddChild(body);
    Widget::AddChild(titleBar);
    Widget::AddChild(titleLabel);
    Widget::AddChild(closeButton);
    Widget::AddChild(collapseButton);
    Widget::AddChild(icon);
    Widget::AddChild(content);
    // The frame reaches 10 pixels beyond the window on every side and would be cut off by
    // clipping.
    SetClipping(false);
    SetBringToFrontOnFocus(true);
    SetSize(400, 300);
    Invalidate(this);
}

void Applet::SetTitle(String t)
{
    title = t;
    titleLabel->SetText(t);
}

// Positions of added widgets count from the content's corner, 2 pixels right of and 20 below the
// window's own.
int Applet::AddChild(Widget* child)
{
    return content->AddChild(child);
}

int Applet::RemoveChild(Widget* child)
{
    return content->RemoveChild(child);
}

void Applet::Invalidate(Widget* self)
{
    // Setting sizes can lead here before the parts exist, hence the check for content.
    if (self != this || !content)
        return;
    Math::Vector2t<int> s = GetSize();
    // At 400 x 300 the frame is 420 x 320, the close button starts at x 381, the collapse button
    // at x 362, and the content is 396 x 278.
    frame->SetSize(s.x + 20, s.y + 20);
    frame->SetPosition(-10, -10);
    body->SetSize(s);
    titleBar->SetSize(s.x, 20);
    titleLabel->SetSize(s.x - 20, 20);
    closeButton->SetSize(18, 18);
    closeButton->SetPosition(s.x - 19, 1);
    collapseButton->SetSize(18, 18);
    collapseButton->SetPosition(s.x - 38, 1);
    content->SetPosition(2, 20);
    content->SetSize(s.x - 4, s.y - 22);
}

void Applet::Update(Widget* self)
{
    if (self != this || !colorsStale)
        return;
    if (gripHover || resizing)
        body->SetColor(Math::Vector4t<unsigned char>(127, 127, 127, 127));
    else
        body->SetColor(Math::Vector4t<unsigned char>(255, 255, 255, 255));
    if (HasFocus())
        titleBar->SetColor(Math::Vector4t<unsigned char>(51, 102, 166, 255));
    else
        titleBar->SetColor(Math::Vector4t<unsigned char>(92, 108, 122, 255));
    colorsStale = false;
}

bool Applet::InGrip(Input::MouseEvent e)
{
    // The event is in the same coordinates as the parent's origin, so subtracting the window's
    // corner makes it local. At 400 x 300 the point (395, 295) is in the grip and (394, 295) is
    // not. Points beyond the corner count as well.
    Math::Vector2t<int> local = Math::Vector2t<int>(e.x, e.y) - (GetParentOrigin() + GetPosition());
    Math::Vector2t<int> s = GetSize();
    return s.x - local.x < 6 && s.y - local.y < 6;
}

void Applet::OnMouseDown(Widget* sender, Input::MouseEvent e)
{
    Focus();
    // The label spans the title bar from x 20 on, so it is the label and not the bar that starts a
    // drag.
    if (sender == titleLabel && e.buttons == Input::MouseButtonLeft)
    {
        dragging = true;
        dragAnchor = Math::Vector2t<int>(e.x, e.y);
    }
    if (sender == body && e.buttons == Input::MouseButtonLeft && InGrip(e))
    {
        resizing = true;
        dragAnchor = Math::Vector2t<int>(e.x, e.y);
    }
}

bool Applet::Follow(Input::MouseEvent e, bool captured)
{
    Math::Vector2t<int> pointer(e.x, e.y);
    if (dragging)
    {
        Math::Vector2t<int> p = GetPosition() + (pointer - dragAnchor);
        SetPosition(p);
        if (GetParent())
        {
            Math::Vector2t<int> room = GetParent()->GetSize();
            Math::Vector2t<int> s = GetSize();
            // A window larger than its parent ends at the left and top edges, or, followed by capture, at
            // the right and bottom ones.
            if (captured)
            {
                p.x = p.x < 0 ? 0 : p.x;
                p.y = p.y < 0 ? 0 : p.y;
            }
            // With a parent 300 wide and a window 400 wide, this gives x = -100. A captured move
            // keeps that, while an ordinary move is raised to 0 below.
            if (room.x < p.x + s.x)
                p.x = room.x - s.x;
            if (room.y < p.y + s.y)
                p.y = room.y - s.y;
            if (!captured)
            {
                p.x = p.x < 0 ? 0 : p.x;
                p.y = p.y < 0 ? 0 : p.y;
            }
            SetPosition(p);
        }
    }
    else if (resizing)
    {
        SetSize(GetSize() + (pointer - dragAnchor));
        Math::Vector2t<int> s = GetSize();
        // The smallest size is 100 x 35: a width of 120 dragged 40 to the left becomes 80 and is
        // raised to 100.
        if (s.x < 100)
            s.x = 100;
        if (s.y < 35)
            s.y = 35;
        SetSize(s);
    }
    else
        return false;
    // Each step starts from the last pointer position, so a second call with the same pointer adds
    // no movement.
    dragAnchor = pointer;
    return true;
}

void Applet::OnMouseMove(Widget*, Input::MouseEvent e)
{
    gripHover = InGrip(e);
    Follow(e, false);
}

void Applet::OnCapturedMouseMove(Input::MouseEvent e)
{
    Follow(e, true);
}

// A release of any button over any part ends both modes.
void Applet::OnMouseUp(Widget*, Input::MouseEvent)
{
    dragging = false;
    resizing = false;
}

void Applet::OnMouseButtonReleased(Widget*, int)
{
    dragging = false;
    resizing = false;
}

// Drag and resize flags stay set, so captured moves go on after the pointer has left.
void Applet::OnMouseLeave(Widget*)
{
    gripHover = false;
}

void Applet::OnClick(Widget* sender, Input::MouseEvent)
{
    // Button passes its clicks on with itself as sender, so comparing pointers is enough even when
    // one of its parts was hit.
    if (sender == closeButton)
        Close();
    else if (sender == collapseButton)
        ToggleCollapsed();
}

void Applet::ToggleCollapsed()
{
    Math::Vector2t<int> p = GetPosition();
    if (!collapsed)
    {
        savedSize = GetSize();
        titleLabel->FitWidth();
        collapseButton->SetText("<");
        // A label 60 wide gives a window 130 wide: the label ends at x 80 and the collapse button
        // starts at x 92.
        SetSize(titleLabel->GetSize().x + 70, 20);
        // Keeps the right edge in place: from x 100 and width 400 to width 130, x becomes 370.
        SetPosition(p.x + savedSize.x - GetSize().x, p.y);
        collapsed = true;
    }
    else
    {
        // Must come before SetSize, since it needs the collapsed width: 370 + 130 - 400 gives 100
        // again.
        SetPosition(p.x + GetSize().x - savedSize.x, p.y);
        SetSize(savedSize);
        collapseButton->SetText(">");
        collapsed = false;
    }
    colorsStale = true;
}

void Applet::OnFocusGained(Widget*)
{
    colorsStale = true;
}

void Applet::OnFocusLost(Widget*)
{
    colorsStale = true;
}

bool Applet::CanClose(Widget* closing)
{
    // The parent must hear of it (the studio root forgets its tool windows here); its answer does not keep
    // the applet open.
    if (GetParent())
        GetParent()->CanClose(closing);
    return true;
}

} // namespace GUI
} // namespace Utils
} // namespace Korvan
