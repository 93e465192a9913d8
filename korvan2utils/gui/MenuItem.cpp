// GUI::MenuItem: the look of each style, the highlight that opens sub-menus, and the click passed on.
#include "korvan2utils/gui/MenuItem.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

// Shows one menu entry as a highlight panel beneath a label, with an image or a sub-menu arrow
// added on demand. Style and highlight changes set dirty, and Update then restyles the children to
// the size the menu's layout gave the item. The highlight also drives the sub-menu: entering a
// text item turns off the menu's active item, then highlights this one and shows its sub-menu.
MenuItem::MenuItem(Skin* skin)
    : Widget(skin->GetBlitter()), text(""), label(nullptr), image(nullptr), icon(nullptr), arrow(nullptr),
      highlight(nullptr), subMenu(nullptr), menu(nullptr), skin(skin), dirty(true), highlighted(false),
      disabled(false), style(StyleText)
{
    highlight = skin->CreatePanel();
    highlight->SetPosition(3, 3);
    highlight->Hide();
    Widget::AddChild(highlight);
    label = new Label(skin->GetBlitter());
    label->SetColor(Math::Vector4t<unsigned char>(0, 0, 0, 255));
    label->SetAlignment(Label::AlignLeft, Label::AlignTop);
    label->SetPosition(20, 6);
    Widget::AddChild(label);
}

void MenuItem::SetText(String t)
{
    text = t;
    label->SetText(t);
}

void MenuItem::SetStyle(int s)
{
    style = s;
    dirty = true;
}

void MenuItem::SetImage(BitmapResource bitmap)
{
    if (style != StyleImage)
        style = StyleImage;
    image = new Image(skin->GetBlitter());
    image->SetPosition(2, 2);
    image->SetBitmap(bitmap);
    Widget::AddChild(image);
    dirty = true;
}

// Parent and owner are taken from the menu on the first call, so SetMenu must come before it;
// otherwise the sub-menu gets neither. Use HasSubMenu to test without creating one.
Menu* MenuItem::GetSubMenu()
{
    if (!subMenu)
    {
        Widget* screen = menu ? menu->GetParent() : nullptr;
        subMenu = new Menu(skin, screen, menu ? menu->GetOwner() : nullptr);
        arrow = skin->CreateArrowImage();
        Widget::AddChild(arrow);
        dirty = true;
    }
    return subMenu;
}

void MenuItem::SetHighlighted(bool on)
{
    if (on && !highlighted)
    {
        Focus();
        highlighted = true;
        // Recorded so that the next item entered can find this one and turn it off.
        if (menu)
            menu->SetActiveItem(this);
        if (subMenu)
            subMenu->Show();
    }
    else if (!on && highlighted)
    {
        highlighted = false;
        if (subMenu)
            subMenu->Hide();
    }
    dirty = true;
}

// The 44 x 12 around a text is the label's offset of 20 and 6, the same 6 below, and 24 on the
// right, where the arrow fits. A text of 80 x 14 thus asks for 124 x 26.
Math::Vector2t<int> MenuItem::GetPreferredSize()
{
    if (style == StyleImage && image)
        return image->GetSize() + Math::Vector2t<int>(4, 4);
    if (style == StyleSeparator)
        return Math::Vector2t<int>(10, 4);
    return label->GetTextSize() + Math::Vector2t<int>(44, 12);
}

void MenuItem::Update(Widget* self)
{
    if (self != this || !dirty)
        return;
    Math::Vector2t<int> size = GetSize();
    switch (style)
    {
    case StyleText:
    case StyleGreyed:
        if (style == StyleText)
        {
            // DisableHighlight suppresses just this bar; the item still counts as highlighted, so
            // its text turns white and its sub-menu opens.
            highlight->SetVisible(highlighted && !disabled);
            highlight->SetColor(Math::Vector4t<unsigned char>(25, 90, 204, 255));
            highlight->SetSize(size - Math::Vector2t<int>(6, 6));
        }
        if (style == StyleGreyed)
            label->SetColor(Math::Vector4t<unsigned char>(0, 0, 0, 128));
        else if (highlighted)
            label->SetColor(Math::Vector4t<unsigned char>(255, 255, 255, 200));
        else
            label->SetColor(Math::Vector4t<unsigned char>(0, 0, 0, 200));
        label->SetSize(size);
        break;
    case StyleSeparator:
        highlight->SetVisible(true);
        highlight->SetColor(Math::Vector4t<unsigned char>(20, 20, 20, 10));
        highlight->SetSize(size.x - 8, 3);
        highlight->SetPosition(4, 1);
        break;
    case StyleImage:
        highlight->SetVisible(false);
        break;
    default:
        break;
    }
    // Cleared before the sub-menu is placed, so an Invalidate raised by the steps below lasts
    // until the next Update.
    dirty = false;
    if (subMenu)
    {
        Widget* screen = menu ? menu->GetParent() : nullptr;
        Math::Vector2t<int> at = GetParentOrigin() + GetPosition();
        int screenWidth = screen ? screen->GetSize().x : 0;
        int subWidth = subMenu->GetSize().x;
        // Right of the item if the sub-menu fits, else left of it. With an item 124 wide, a
        // sub-menu 100 wide and a screen 500 wide, an item at 200 puts it at 324; one at 300 would
        // reach 524, so it goes to 200.
        int x = at.x + size.x + subWidth < screenWidth ? at.x + size.x : at.x - subWidth;
        // Window coordinates, made relative to the sub-menu's parent.
        Math::Vector2t<int> origin =
            screen ? screen->GetParentOrigin() + screen->GetPosition() : Math::Vector2t<int>(0, 0);
        subMenu->SetPosition(Math::Vector2t<int>(x, at.y) - origin);
        if (!highlighted)
            subMenu->Hide();
        else if (!subMenu->IsVisible())
            subMenu->Show();
        arrow->SetPosition(size.x - 14, 9);
    }
}

void MenuItem::Invalidate(Widget*)
{
    dirty = true;
}

// Separators, images and greyed entries return early, so passing over them leaves the active item
// and its open sub-menu as they are.
void MenuItem::OnMouseEnter(Widget*)
{
    if (highlighted || style != StyleText)
        return;
    if (menu && menu->GetActiveItem() && menu->GetActiveItem() != this)
        menu->GetActiveItem()->SetHighlighted(false);
    SetHighlighted(true);
}

void MenuItem::OnClick(Widget*, Input::MouseEvent event)
{
    if (GetParent())
        GetParent()->OnClick(this, event);
}

} // namespace GUI
} // namespace Utils
} // namespace Korvan
