// GUI::Widget: the base of every element of the GUI toolkit and of every studio tool window. A widget is a
// rectangle in a tree: it routes mouse and key events down the tree, turns button events into presses,
// releases and clicks, keeps the focus path and the hover state, relays notifications up the tree and
// renders the tree once per frame. Every widget is made with new and listed in the program-wide registry,
// which holds one reference to it; only Widget::CollectGarbage destroys widgets.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Object.h"
#include "korvan/input/KeyEvent.h"
#include "korvan/input/MouseEvent.h"
#include "korvan/math/Rect.h"
#include "korvan/math/Vector2t.h"
#include "korvan2utils/draw2d/Blitter.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/typography/FontFace.h"
#include "korvan2utils/xml/Element.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

typedef Resource<Typography::FontFace, ResourceTypeFontFace> FontResource;

class Widget : public Object
{
public:
    // Anchor flags.
    enum
    {
        AnchorLeft = 1,
        AnchorRight = 2,
        AnchorTop = 4,
        AnchorBottom = 8
    };

    // The blitter is not owned; a null blitter makes a widget that draws nothing.
    explicit Widget(Draw2D::Blitter* blitter);
    // Detaches and releases the children, last first. The registry no longer lists the widget.
    virtual ~Widget();

    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // A new element tree that describes the widget, owned by the caller; null when it is not saved.
    virtual Xml::Element* SaveToXml();
    virtual void BringChildToFront(Widget* child);
    virtual void SetBringToFrontOnFocus(bool bring);
    virtual void SetFont(FontResource font);
    // Takes no reference: the creator's reference passes to the parent.
    virtual int AddChild(Widget* child);
    // Releases no reference; -1 when the widget is not a child.
    virtual int RemoveChild(Widget* child);
    virtual void SetParentOrigin(Math::Vector2t<int> origin);
    virtual void SetSize(Math::Vector2t<int> size);
    virtual void SetClipping(bool clipping);
    virtual void SetMinSize(Math::Vector2t<int> size);
    virtual void SetMaxSize(Math::Vector2t<int> size);
    virtual void SetResizable(bool resizable);
    virtual void SetPosition(Math::Vector2t<int> position);
    virtual void SetVisible(bool visible);
    virtual void SetParent(Widget* parent);
    virtual void SetAnchor(int flags);
    // position is the pointer relative to this widget's top-left corner; the event keeps window
    // coordinates.
    virtual int HandleMouseEvent(Math::Vector2t<int> position, Input::MouseEvent event);
    // key is the engine key code (or the character), kind the key event kind.
    virtual int HandleKeyEvent(int key, int kind);
    virtual void Focus();
    virtual Typography::FontFace* GetFontFacePointer();
    virtual Draw2D::Blitter* GetBlitter();
    virtual int GetChildCount();
    // No range check.
    virtual Widget* GetChild(int index);
    virtual Widget* GetParent();
    // True for the widget itself and its ancestors.
    virtual bool IsDescendantOf(Widget* widget);
    virtual Math::Vector2t<int> GetSize();
    virtual Math::Vector2t<int> GetPosition();
    virtual bool IsClipping();
    virtual Math::Rect GetClipRect();
    virtual Math::Vector2t<int> GetParentOrigin();
    virtual Math::Vector2t<int> GlobalToLocal(Math::Vector2t<int> point);
    virtual Math::Vector2t<int> LocalToGlobal(Math::Vector2t<int> point);
    virtual int GetAnchor();
    virtual bool IsVisible();
    virtual bool IsResizable();
    virtual void Show();
    virtual void Hide();
    // On the focus path: it or one of its descendants has the focus.
    virtual bool HasFocus();
    virtual bool IsMouseOver();
    virtual bool IsMouseButtonDown(int index);
    virtual void OnLayoutChanged();
    virtual void Render();
    virtual void Close();
    virtual void AddCloseListener(Widget* listener, int id);
    virtual void Update(Widget* self);
    virtual void OnParentResized(Math::Vector2t<int> oldParentSize);
    virtual void OnResized(Widget* self);
    virtual void OnMoved(Widget* self);
    virtual void OnParentOriginChanged(Widget* self);
    virtual void Invalidate(Widget* self);
    virtual int OnMouseEvent(Widget* sender, Input::MouseEvent event);
    virtual void OnMouseDown(Widget* sender, Input::MouseEvent event);
    virtual void OnMouseUp(Widget* sender, Input::MouseEvent event);
    virtual void OnMouseEnter(Widget* sender);
    virtual void OnMouseLeave(Widget* sender);
    virtual void OnClick(Widget* sender, Input::MouseEvent event);
    virtual void OnDoubleClick(Widget* sender, Input::MouseEvent event);
    virtual void OnMouseMove(Widget* sender, Input::MouseEvent event);
    virtual void OnMouseWheel(Widget* sender, Input::MouseEvent event);
    virtual void OnKey(Widget* sender, int key, int kind);
    virtual void OnFocusGained(Widget* sender);
    virtual void OnFocusLost(Widget* sender);
    virtual void OnParentChanged(Widget* self);
    virtual void OnChildAdded(Widget* parent, Widget* child);
    virtual void OnChildRemoved(Widget* parent, Widget* child);
    virtual void OnNotify(Widget* sender, int code, Widget* source);
    virtual bool OnShow(Widget* self);
    virtual bool OnHide(Widget* self);
    virtual bool CanClose(Widget* closing);
    virtual void OnMouseButtonReleased(Widget* sender, int button);
    virtual void OnCapturedMouseMove(Input::MouseEvent event);

    void SetSize(int width, int height) { SetSize(Math::Vector2t<int>(width, height)); }
    void SetPosition(int x, int y) { SetPosition(Math::Vector2t<int>(x, y)); }
    // Follows the parent's change of size from oldParentSize by the anchor flags.
    void ApplyAnchors(Math::Vector2t<int> oldParentSize);

    // Destroys, pass after pass, every listed widget that only the registry still holds.
    static void CollectGarbage();

private:
    Widget* GetRoot();
    // The hover and release walks over the whole tree below this widget, pre-order.
    void UpdateHover(Widget* target);
    void ReleaseButton(Widget* sender, int button);
    // Invalidate for the widget and every widget below it.
    void InvalidateTree();
    void LoseFocusOffPath();

    Array<Widget*> closeListeners;
    Array<int> closeListenerIds;
    Draw2D::Blitter* blitter;
    bool focusWalkFlag;
    bool pressed[5];
    bool mouseOver;
    Widget* parent;
    Array<Widget*> children;
    Math::Vector2t<int> size;
    Math::Vector2t<int> position;
    Math::Vector2t<int> parentOrigin;
    Math::Vector2t<int> minSize;
    Math::Vector2t<int> maxSize;
    bool resizable;
    bool visible;
    bool focused;
    int anchors;
    bool clipping;
    bool bringToFrontOnFocus;
    FontResource font;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
