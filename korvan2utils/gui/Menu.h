// GUI::Menu: a vertical list of menu items on a skin panel: the studio's main menu and the tools' context
// menus. A click on an item reaches the menu's owner with the item as sender.
#pragma once

#include "korvan2utils/gui/Panel.h"
#include "korvan2utils/gui/Skin.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

class MenuItem;

class Menu : public Widget
{
public:
    // Created hidden, as a child of parent; the owner shows and places it.
    Menu(Skin* skin, Widget* parent, Widget* owner);

    MenuItem* AddItem(String text);
    MenuItem* AddSeparator();
    void AddMenuItem(Widget* item);
    void SetActiveItem(MenuItem* item) { activeItem = item; }
    MenuItem* GetActiveItem() { return activeItem; }
    Widget* GetOwner() { return owner; }
    Skin* GetSkin() { return skin; }
    Widget* GetContainer() { return container; }
    void Layout();

    // Laid out first: always current.
    Math::Vector2t<int> GetSize() override;
    void Update(Widget* self) override;
    void Invalidate(Widget* self) override;
    void OnClick(Widget* sender, Input::MouseEvent event) override;
    bool OnShow(Widget* self) override;
    bool OnHide(Widget* self) override;
    bool CanClose(Widget* closing) override;

private:
    Skin* skin;
    Widget* owner;
    Panel* background;
    Widget* container;
    MenuItem* activeItem;
    bool dirty;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
