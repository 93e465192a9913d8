// GUI::MenuItem: an entry of a menu showing a text, a bitmap or a separator line; it may open a sub-menu
// beside it, a sibling of its menu with the same owner.
#pragma once

#include "korvan2utils/gui/Image.h"
#include "korvan2utils/gui/Label.h"
#include "korvan2utils/gui/Menu.h"
#include "korvan2utils/gui/Panel.h"
#include "korvan2utils/gui/Skin.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

class MenuItem : public Widget
{
public:
    enum
    {
        StyleText = 0,
        StyleSeparator = 1,
        StyleImage = 2,
        StyleGreyed = 3
    };

    explicit MenuItem(Skin* skin);

    void SetText(String text);
    String GetText() const { return text; }
    void SetStyle(int style);
    int GetStyle() const { return style; }
    void SetImage(BitmapResource bitmap);
    void DisableHighlight() { disabled = true; }
    // Made on first use.
    Menu* GetSubMenu();
    bool HasSubMenu() const { return subMenu != nullptr; }
    void SetHighlighted(bool on);
    bool IsHighlighted() const { return highlighted; }
    Math::Vector2t<int> GetPreferredSize();
    void SetMenu(Menu* menu) { this->menu = menu; }

    void Update(Widget* self) override;
    void Invalidate(Widget* self) override;
    void OnMouseEnter(Widget* sender) override;
    void OnClick(Widget* sender, Input::MouseEvent event) override;

private:
    String text;
    Label* label;
    Image* image;
    [[maybe_unused]] Image* icon; // a place for an icon; no item shows one
    Image* arrow;
    Panel* highlight;
    Menu* subMenu;
    Menu* menu;
    Skin* skin;
    bool dirty;
    bool highlighted;
    bool disabled;
    int style;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
