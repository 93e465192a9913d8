// GUI::Widget: the tree, event dispatch, focus, hover, rendering and the collection of unused widgets.
#include "korvan2utils/gui/Widget.h"

#include "korvan/core/Exception.h"
#include "korvan/math/Scalar.h"
#include "korvan/platform/StaticTables.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

namespace
{
// Keeps a tree of rectangles and runs input, focus, geometry and drawing over it. Input walks down
// from HandleMouseEvent or HandleKeyEvent to one widget, whose default handler passes the call up
// through the parents with the sender unchanged. Geometry setters store the new value, notify the
// widget and then push the change down to the children. The order of children is the stacking
// order: Render goes first to last, the mouse search last to first. SetParent does the linking and
// leaves reference counts alone; the registry's reference keeps a widget alive until
// CollectGarbage.
const int ButtonBits[3] = {1, 2, 4};
}

Widget::Widget(Draw2D::Blitter* blitter)
    : blitter(blitter), focusWalkFlag(false), mouseOver(false), parent(nullptr), size(0, 0), position(0, 0),
      parentOrigin(0, 0), minSize(2, 2), maxSize(64000, 64000), resizable(true), visible(true),
      focused(false), anchors(0), clipping(false), bringToFrontOnFocus(false)
{
    for (bool& p : pressed)
        p = false;
    GlobalWidgets.Add(this);
    // This is the registry's reference, on top of the creator's, which a parent takes over later.
    // A count of 1 therefore marks a widget that nobody but the registry holds.
    AddRef();
    // Virtual calls made here reach Widget's own versions, since the derived part does not exist
    // yet. A derived class has to prepare its own state in its own constructor.
    SetSize(100, 100);
    SetPosition(0, 0);
    Invalidate(this);
}

Widget::~Widget()
{
    // SetParent takes the child out of this very list, so going from the end keeps the remaining
    // indices valid. Release then gives up the reference this widget held as the parent.
    for (int i = children.GetCount() - 1; i >= 0; --i)
    {
        Widget* child = children[i];
        child->SetParent(nullptr);
        child->Release();
    }
}

Xml::Element* Widget::SaveToXml()
{
    return nullptr;
}

void Widget::BringChildToFront(Widget* child)
{
    // The base operations: a widget that adopts AddChild for its content still fronts its own parts.
    Widget::RemoveChild(child);
    Widget::AddChild(child);
}

void Widget::SetBringToFrontOnFocus(bool bring)
{
    bringToFrontOnFocus = bring;
}

void Widget::SetFont(FontResource font)
{
    this->font = font;
    Invalidate(this);
}

// Adding a child twice changes nothing and returns its present index. Otherwise SetParent unlinks
// it from a former parent and appends it here, which puts it in front of its siblings.
int Widget::AddChild(Widget* child)
{
    int index = children.IndexOf(child);
    if (index != -1)
        return index;
    child->SetParent(this);
    return children.IndexOf(child);
}

int Widget::RemoveChild(Widget* child)
{
    int index = children.IndexOf(child);
    if (index == -1)
        return -1;
    child->SetParent(nullptr);
    return index;
}

// Keeps the rule that a child's parentOrigin equals its parent's parentOrigin plus position. With
// origin (10, 20) and position (5, 5) the children get (15, 25). An unchanged origin ends the
// walk, as nothing below can have moved.
void Widget::SetParentOrigin(Math::Vector2t<int> origin)
{
    if (origin == parentOrigin)
        return;
    parentOrigin = origin;
    OnParentOriginChanged(this);
    Invalidate(this);
    for (int i = 0; i < children.GetCount(); ++i)
        children[i]->SetParentOrigin(origin + position);
}

void Widget::SetSize(Math::Vector2t<int> s)
{
    if (s == size || !resizable)
        return;
    Math::Vector2t<int> old = size;
    // The minimum is applied last and so wins over a smaller maximum.
    s.x = Math::Max(Math::Min(s.x, maxSize.x), minSize.x);
    s.y = Math::Max(Math::Min(s.y, maxSize.y), minSize.y);
    size = s;
    OnResized(this);
    Invalidate(this);
    // The children get the old size because ApplyAnchors works from the difference; the new one
    // they read from this widget, so it must be stored by now.
    for (int i = 0; i < children.GetCount(); ++i)
        children[i]->ApplyAnchors(old);
    // A clipping widget's new size is a new clip for everything below it, moved or not: each rebuilds.
    if (clipping)
        for (int i = 0; i < children.GetCount(); ++i)
            children[i]->InvalidateTree();
}

void Widget::InvalidateTree()
{
    Invalidate(this);
    for (int i = 0; i < children.GetCount(); ++i)
        children[i]->InvalidateTree();
}

void Widget::SetClipping(bool clipping)
{
    this->clipping = clipping;
}

void Widget::SetMinSize(Math::Vector2t<int> s)
{
    minSize = s;
    SetSize(size);
}

void Widget::SetMaxSize(Math::Vector2t<int> s)
{
    maxSize = s;
    SetSize(size);
}

void Widget::SetResizable(bool resizable)
{
    this->resizable = resizable;
}

// The new position is stored before the notifications, so handlers read it. The children keep
// their own positions and are told only of their new origin.
void Widget::SetPosition(Math::Vector2t<int> p)
{
    if (p == position)
        return;
    position = p;
    OnLayoutChanged();
    OnMoved(this);
    Invalidate(this);
    for (int i = 0; i < children.GetCount(); ++i)
        children[i]->SetParentOrigin(parentOrigin + position);
}

void Widget::SetVisible(bool v)
{
    if (v == visible)
        return;
    visible = v;
    if (v)
        OnShow(this);
    else
        OnHide(this);
    Invalidate(this);
    OnLayoutChanged();
}

// Moves the widget between parents: out of the old list, into the new one, with a notification to
// each side. The parent field is written last, so during both notifications GetParent still
// returns the former parent. A null parent just detaches the widget.
void Widget::SetParent(Widget* p)
{
    if (parent)
    {
        Widget* old = parent;
        int index = old->children.IndexOf(this);
        if (index != -1)
            old->children.RemoveAt(index);
        old->OnChildRemoved(old, this);
    }
    if (p)
    {
        p->children.Add(this);
        p->OnChildAdded(p, this);
        SetParentOrigin(p->GetParentOrigin() + p->GetPosition());
    }
    parent = p;
    OnParentChanged(this);
}

void Widget::SetAnchor(int flags)
{
    anchors = flags;
}

int Widget::HandleMouseEvent(Math::Vector2t<int> local, Input::MouseEvent e)
{
    // A focused widget hands every move down its focus path, wherever the pointer is.
    if (focused && e.kind == Input::MouseEventMove)
    {
        bool received = false;
        for (int i = 0; i < children.GetCount(); ++i)
        {
            Widget* child = children[i];
            if (child->HasFocus() && child->IsVisible())
            {
                child->HandleMouseEvent(local - child->GetPosition(), e);
                received = true;
            }
        }
        // No visible child is on the focus path, so this widget is its end and takes the move. The
        // ordinary search below still runs, and the widget under the pointer gets the same move as
        // well.
        if (!received)
            OnCapturedMouseMove(e);
    }

    // Searches from the front, so the topmost visible child under the point takes the event and
    // siblings behind it see nothing. Only when no child is hit does this widget handle it.
    for (int i = children.GetCount() - 1; i >= 0; --i)
    {
        if (i >= children.GetCount())
            continue;
        Widget* child = children[i];
        Math::Vector2t<int> p = local - child->GetPosition();
        Math::Vector2t<int> s = child->GetSize();
        if (p.x >= 0 && p.y >= 0 && p.x <= s.x && p.y <= s.y && child->IsVisible())
            return child->HandleMouseEvent(p, e);
    }

    switch (e.kind)
    {
    case Input::MouseEventMove:
        OnMouseMove(this, e);
        GetRoot()->UpdateHover(this);
        break;
    case Input::MouseEventDown:
        OnMouseDown(this, e);
        // The buttons field is a mask and several bits may be set: 5 marks slots 0 and 2 as
        // pressed.
        for (int i = 0; i < 3; ++i)
            if (e.buttons & ButtonBits[i])
                pressed[i] = true;
        break;
    case Input::MouseEventUp:
        OnMouseUp(this, e);
        // A click needs the press and the release on the same widget. Focus is moved first, so the
        // click handler already finds the widget focused.
        for (int i = 0; i < 3; ++i)
            if ((e.buttons & ButtonBits[i]) && pressed[i])
            {
                Focus();
                OnClick(this, e);
            }
        // Clears the button in the whole tree, and only after the clicks were decided. A press on
        // one widget released over another thus leaves no mark that could make a later release
        // count as a click.
        for (int i = 0; i < 3; ++i)
            if (e.buttons & ButtonBits[i])
                GetRoot()->ReleaseButton(this, i);
        break;
    case Input::MouseEventDoubleClick:
        OnDoubleClick(this, e);
        break;
    case Input::MouseEventWheel:
        OnMouseWheel(this, e);
        break;
    default:
        break;
    }
    return OnMouseEvent(this, e);
}

// Follows the focused children down to the end of the focus path, where OnKey starts and then
// bubbles up. With no focused child the key stays with this widget.
int Widget::HandleKeyEvent(int key, int kind)
{
    for (int i = 0; i < children.GetCount(); ++i)
    {
        Widget* child = children[i];
        if (!child->HasFocus())
            continue;
        // A hidden end of the focus path swallows the key.
        if (!child->IsVisible())
            return 0;
        return child->HandleKeyEvent(key, kind);
    }
    OnKey(this, key, kind);
    return 0;
}

Widget* Widget::GetRoot()
{
    Widget* root = this;
    while (root->parent)
        root = root->parent;
    return root;
}

// Called on the root, it leaves the target as the one widget with mouseOver set. Enter and leave
// fire only on a change, in tree order, so the new widget may hear its enter before the old one
// hears its leave.
void Widget::UpdateHover(Widget* target)
{
    if (this == target)
    {
        if (!mouseOver)
        {
            mouseOver = true;
            OnMouseEnter(this);
        }
    }
    else if (mouseOver)
    {
        mouseOver = false;
        OnMouseLeave(this);
    }
    for (int i = 0; i < children.GetCount(); ++i)
        children[i]->UpdateHover(target);
}

void Widget::ReleaseButton(Widget* sender, int button)
{
    pressed[button] = false;
    OnMouseButtonReleased(sender, button);
    for (int i = 0; i < children.GetCount(); ++i)
        children[i]->ReleaseButton(sender, button);
}

void Widget::LoseFocusOffPath()
{
    if (!focusWalkFlag)
    {
        focused = false;
        OnFocusLost(this);
    }
    for (int i = 0; i < children.GetCount(); ++i)
        children[i]->LoseFocusOffPath();
}

// Marks the path from this widget to the root, takes the focus from everything unmarked, then sets
// it along the path. The marks have to be cleared again at once, or the next call would spare this
// path too.
void Widget::Focus()
{
    for (Widget* w = this; w; w = w->parent)
        w->focusWalkFlag = true;
    GetRoot()->LoseFocusOffPath();
    for (Widget* w = this; w; w = w->parent)
        w->focusWalkFlag = false;

    for (Widget* w = this; w; w = w->parent)
        if (!w->focused)
        {
            w->OnFocusGained(w);
            w->focused = true;
        }
    // Fronting relinks the widget in its parent, so the parent also sends its removed and added
    // notifications.
    if (bringToFrontOnFocus && parent)
        parent->BringChildToFront(this);
    OnFocusGained(this);
}

// The nearest font wins, from this widget upwards, so one font set on the root serves the whole
// tree.
Typography::FontFace* Widget::GetFontFacePointer()
{
    if (font.IsValid())
        return font.Get();
    if (parent)
        return parent->GetFontFacePointer();
    throw Exception("Widget::GetFontFacePointer(): No default font set");
}

Draw2D::Blitter* Widget::GetBlitter()
{
    return blitter;
}

int Widget::GetChildCount()
{
    return children.GetCount();
}

Widget* Widget::GetChild(int index)
{
    return children[index];
}

Widget* Widget::GetParent()
{
    return parent;
}

bool Widget::IsDescendantOf(Widget* widget)
{
    for (Widget* w = this; w; w = w->parent)
        if (w == widget)
            return true;
    return false;
}

Math::Vector2t<int> Widget::GetSize()
{
    return size;
}

Math::Vector2t<int> Widget::GetPosition()
{
    return position;
}

bool Widget::IsClipping()
{
    return clipping;
}

// Intersects the rectangles of all clipping widgets from here to the root, in global coordinates.
// A clipping parent at x 10, 100 wide, and a clipping child at 50 inside it, 200 wide, give left
// 60 and right 110.
Math::Rect Widget::GetClipRect()
{
    Math::Rect clip = parent ? parent->GetClipRect() : Math::Rect(0, 0, 32767, 32767);
    if (clipping)
    {
        Math::Vector2t<int> at = parentOrigin + position;
        clip.left = Math::Max(clip.left, at.x);
        clip.top = Math::Max(clip.top, at.y);
        clip.right = Math::Min(clip.right, at.x + size.x);
        clip.bottom = Math::Min(clip.bottom, at.y + size.y);
    }
    return clip;
}

Math::Vector2t<int> Widget::GetParentOrigin()
{
    return parentOrigin;
}

// Subtracts each position up to and including the root's: with the root at (10, 10) and this
// widget at (5, 5), the point (20, 20) becomes (5, 5).
Math::Vector2t<int> Widget::GlobalToLocal(Math::Vector2t<int> point)
{
    point = point - position;
    return parent ? parent->GlobalToLocal(point) : point;
}

Math::Vector2t<int> Widget::LocalToGlobal(Math::Vector2t<int> point)
{
    point = point + position;
    return parent ? parent->LocalToGlobal(point) : point;
}

int Widget::GetAnchor()
{
    return anchors;
}

bool Widget::IsVisible()
{
    return visible;
}

bool Widget::IsResizable()
{
    return resizable;
}

// Focus is taken even when the widget was visible already.
void Widget::Show()
{
    SetVisible(true);
    Focus();
}

void Widget::Hide()
{
    SetVisible(false);
}

bool Widget::HasFocus()
{
    return focused;
}

bool Widget::IsMouseOver()
{
    return mouseOver;
}

bool Widget::IsMouseButtonDown(int index)
{
    return index >= 0 && index < 5 && pressed[index];
}

void Widget::OnLayoutChanged()
{
    if (parent)
        parent->OnLayoutChanged();
}

// The widget updates before its children, so they draw over it and later siblings over earlier
// ones. A hidden widget skips its whole subtree, including pending layout done in Update.
void Widget::Render()
{
    if (!visible)
        return;
    Update(this);
    // By index against the live count: a handler may reorder or close children.
    for (int i = 0; i < children.GetCount(); ++i)
        children[i]->Render();
}

// Any ancestor can refuse through CanClose, and then nothing has changed yet. Listeners are told
// while the widget is still attached, so they can read its parent.
void Widget::Close()
{
    if (!CanClose(this))
        return;
    SetVisible(false);
    for (int i = 0; i < closeListeners.GetCount(); ++i)
        closeListeners[i]->OnNotify(this, closeListenerIds[i], this);
    // Only a widget taken out of its parent gives back the reference the parent held: without a parent
    // (a second Close, a widget never attached) the remaining reference is the registry's.
    Widget* old = parent;
    if (old)
    {
        // The call is virtual, so a parent with lists of its own can drop the widget from them.
        old->RemoveChild(this);
        if (!parent)
            Release();
    }
}

// The two arrays run in parallel; Close hands each listener the id stored at its index. No
// reference is taken here, so a listener must outlive the closing.
void Widget::AddCloseListener(Widget* listener, int id)
{
    closeListeners.Add(listener);
    closeListenerIds.Add(id);
}

void Widget::Update(Widget*) {}

void Widget::OnParentResized(Math::Vector2t<int>) {}

void Widget::OnResized(Widget*) {}

void Widget::OnMoved(Widget*) {}

void Widget::OnParentOriginChanged(Widget*) {}

void Widget::Invalidate(Widget*) {}

int Widget::OnMouseEvent(Widget* sender, Input::MouseEvent event)
{
    return parent ? parent->OnMouseEvent(sender, event) : 0;
}

// Like the other bubbling handlers, this passes the call on with the original sender. An override
// that leaves out the base call stops the event at its own level.
void Widget::OnMouseDown(Widget* sender, Input::MouseEvent event)
{
    if (parent)
        parent->OnMouseDown(sender, event);
}

void Widget::OnMouseUp(Widget* sender, Input::MouseEvent event)
{
    if (parent)
        parent->OnMouseUp(sender, event);
}

void Widget::OnMouseEnter(Widget* sender)
{
    if (parent)
        parent->OnMouseEnter(sender);
}

void Widget::OnMouseLeave(Widget* sender)
{
    if (parent)
        parent->OnMouseLeave(sender);
}

void Widget::OnClick(Widget* sender, Input::MouseEvent event)
{
    if (parent)
        parent->OnClick(sender, event);
}

void Widget::OnDoubleClick(Widget* sender, Input::MouseEvent event)
{
    if (parent)
        parent->OnDoubleClick(sender, event);
}

void Widget::OnMouseMove(Widget* sender, Input::MouseEvent event)
{
    if (parent)
        parent->OnMouseMove(sender, event);
}

void Widget::OnMouseWheel(Widget* sender, Input::MouseEvent event)
{
    if (parent)
        parent->OnMouseWheel(sender, event);
}

void Widget::OnKey(Widget* sender, int key, int kind)
{
    if (parent)
        parent->OnKey(sender, key, kind);
}

void Widget::OnFocusGained(Widget* sender)
{
    if (parent)
        parent->OnFocusGained(sender);
}

void Widget::OnFocusLost(Widget* sender)
{
    if (parent)
        parent->OnFocusLost(sender);
}

void Widget::OnParentChanged(Widget*) {}

void Widget::OnChildAdded(Widget* p, Widget* child)
{
    if (parent)
        parent->OnChildAdded(p, child);
}

void Widget::OnChildRemoved(Widget* p, Widget* child)
{
    if (parent)
        parent->OnChildRemoved(p, child);
}

void Widget::OnNotify(Widget* sender, int code, Widget* source)
{
    if (parent)
        parent->OnNotify(sender, code, source);
}

bool Widget::OnShow(Widget*)
{
    return true;
}

bool Widget::OnHide(Widget*)
{
    return true;
}

// The question climbs to the root, and the answer is yes unless an override on the way says no.
bool Widget::CanClose(Widget* closing)
{
    return parent ? parent->CanClose(closing) : true;
}

void Widget::OnMouseButtonReleased(Widget* sender, int button)
{
    if (parent)
        parent->OnMouseButtonReleased(sender, button);
}

void Widget::OnCapturedMouseMove(Input::MouseEvent event)
{
    if (parent)
        parent->OnCapturedMouseMove(event);
}

// Moves each edge by the parent's growth according to the flags. If the parent grows from 100 to
// 150, a child at 10 and 20 wide moves to 60 with the right flag alone, while left and right
// together stretch it to 70. Without flags it stays as it was.
void Widget::ApplyAnchors(Math::Vector2t<int> oldParentSize)
{
    Math::Vector2t<int> parentSize = parent ? parent->GetSize() : oldParentSize;
    int dx = parentSize.x - oldParentSize.x;
    int dy = parentSize.y - oldParentSize.y;
    int left = position.x, top = position.y, right = position.x + size.x, bottom = position.y + size.y;
    if (anchors & AnchorRight)
        right += dx;
    if (anchors & AnchorBottom)
        bottom += dy;
    if (!(anchors & AnchorLeft) && (anchors & AnchorRight))
        left += dx;
    if (!(anchors & AnchorTop) && (anchors & AnchorBottom))
        top += dy;
    SetSize(right - left, bottom - top);
    SetPosition(left, top);
    OnParentResized(oldParentSize);
}

// Destroying a parent releases its children, which may drop to 1 at a place the scan has passed,
// so passes repeat until one removes nothing. A child listed before its parent goes one pass
// later.
void Widget::CollectGarbage()
{
    bool removed = true;
    while (removed)
    {
        removed = false;
        for (int i = 0; i < GlobalWidgets.GetCount();)
        {
            Widget* w = GlobalWidgets[i];
            if (w->GetReferenceCount() == 1)
            {
                // The entry goes first, as the destructor does not take the widget off the
                // registry; i stays, since the next widget moves into its place.
                GlobalWidgets.RemoveAt(i);
                w->Release();
                removed = true;
            }
            else
                ++i;
        }
    }
}

} // namespace GUI
} // namespace Utils
} // namespace Korvan
