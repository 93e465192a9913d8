// GUI::Menu: layout of the items, hiding when the focus has gone elsewhere, and clicks to the owner.
#include "korvan2utils/gui/Menu.h"

#include "korvan2utils/gui/MenuItem.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

// Stacks its items vertically in a container laid over a background panel and sizes itself to fit
// them. Adding an item or calling Invalidate sets dirty; the next Update measures and sizes, and
// later updates of a visible menu decide whether it should hide. Clicks that arrive here go on to
// the owner with their sender unchanged.
Menu::Menu(Skin* skin, Widget* parent, Widget* owner)
    : Widget(skin->GetBlitter()), skin(skin), owner(owner), background(nullptr), container(nullptr),
      activeItem(nullptr), dirty(true)
{
    if (parent)
        SetParent(parent);
    background = skin->CreatePanel();
    background->SetPosition(0, 0);
    Widget::AddChild(background);
    container = new Widget(skin->GetBlitter());
    container->SetPosition(0, 0);
    Widget::AddChild(container);
    Hide();
    SetBringToFrontOnFocus(true);
}

MenuItem* Menu::AddItem(String text)
{
    MenuItem* item = new MenuItem(skin);
    item->SetText(text);
    AddMenuItem(item);
    return item;
}

MenuItem* Menu::AddSeparator()
{
    MenuItem* item = AddItem("");
    item->SetStyle(MenuItem::StyleSeparator);
    return item;
}

void Menu::AddMenuItem(Widget* item)
{
    if (item->GetParent() == container)
        return;
    container->AddChild(item);
    if (MenuItem* menuItem = dynamic_cast<MenuItem*>(item))
        menuItem->SetMenu(this);
    dirty = true;
}

// The widest non-separator item sets the common width, and heights add up. Preferred sizes of 124
// x 26, 10 x 4 (a separator) and 94 x 26 give y positions 0, 26 and 30 and a menu of 124 x 56.
// Children that are not MenuItems keep their height but do not widen the menu.
void Menu::Layout()
{
    if (!container)
        return;
    int width = 0;
    for (int i = 0; i < container->GetChildCount(); ++i)
    {
        MenuItem* item = dynamic_cast<MenuItem*>(container->GetChild(i));
        if (item && item->GetStyle() != MenuItem::StyleSeparator && item->GetPreferredSize().x > width)
            width = item->GetPreferredSize().x;
    }
    int y = 0;
    for (int i = 0; i < container->GetChildCount(); ++i)
    {
        Widget* child = container->GetChild(i);
        MenuItem* item = dynamic_cast<MenuItem*>(child);
        int height = item ? item->GetPreferredSize().y : child->GetSize().y;
        child->SetPosition(0, y);
        child->SetSize(width, height);
        y += height;
    }
    Widget::SetSize(Math::Vector2t<int>(width, y));
}

// Lets MenuItem::Update measure a sub-menu that has not had its own Update yet. dirty stays set,
// so the background and container are still sized later.
Math::Vector2t<int> Menu::GetSize()
{
    Layout();
    return Widget::GetSize();
}

void Menu::Update(Widget* self)
{
    if (self != this)
        return;
    if (dirty)
    {
        Layout();
        container->SetSize(GetSize());
        background->SetSize(GetSize());
        dirty = false;
        return;
    }
    if (!IsVisible())
        return;
    bool subMenuOpen = false;
    for (int i = 0; i < container->GetChildCount(); ++i)
    {
        MenuItem* item = dynamic_cast<MenuItem*>(container->GetChild(i));
        if (item && item->HasSubMenu() && item->GetSubMenu()->IsVisible())
            subMenuOpen = true;
    }
    // An open sub-menu keeps this menu up although the mouse has left it. Focus must have gone to
    // the parent itself; focus on some other widget does not hide the menu.
    if (!IsMouseOver() && GetParent() && GetParent()->HasFocus() && !HasFocus() && !subMenuOpen)
        Hide();
}

void Menu::Invalidate(Widget*)
{
    dirty = true;
}

void Menu::OnClick(Widget* sender, Input::MouseEvent event)
{
    if (owner)
        owner->OnClick(sender, event);
}

bool Menu::OnShow(Widget* self)
{
    return Widget::OnShow(self);
}

// Clearing the highlights also hides the sub-menus they opened, so none stays behind without its
// menu.
bool Menu::OnHide(Widget* self)
{
    bool result = Widget::OnHide(self);
    if (container)
        for (int i = 0; i < container->GetChildCount(); ++i)
            if (MenuItem* item = dynamic_cast<MenuItem*>(container->GetChild(i)))
                item->SetHighlighted(false);
    return result;
}

bool Menu::CanClose(Widget* closing)
{
    if (closing == this)
    {
        background->Close();
        container->Close();
        return true;
    }
    return Widget::CanClose(closing);
}

} // namespace GUI
} // namespace Utils
} // namespace Korvan
