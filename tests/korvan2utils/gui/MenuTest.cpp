// Menus: sizes from the items' texts, separators, sub-menus opening beside their item (to the left at the
// screen's right edge), clicks from any depth reaching the owner with the item, and hiding down the chain.
#include "korvan2utils/gui/Menu.h"
#include "korvan2utils/gui/MenuItem.h"
#include "tests/korvan2utils/gui/RecordingHost.h"

using namespace GuiTesting;

namespace
{

class Owner : public GUI::Widget
{
public:
    explicit Owner(Draw2D::Blitter* blitter) : GUI::Widget(blitter) {}
    void OnClick(GUI::Widget* sender, Input::MouseEvent) override { clicked.push_back(sender); }
    std::vector<GUI::Widget*> clicked;
};

class MenuTest : public RecordingHost
{
public:
    void SetUp() override
    {
        RecordingHost::SetUp();
        owner = Attach(new Owner(blitter), 0, 0);
        menu = new GUI::Menu(skin, root, owner);
    }
    Owner* owner = nullptr;
    GUI::Menu* menu = nullptr;
};

TEST_F(MenuTest, IsAsWideAsTheWidestTextAndAsTallAsTheItems)
{
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(root, menu->GetParent());
    menu->AddItem("Resolution");
    menu->AddItem("Time Mode");
    GUI::MenuItem* separator = menu->AddSeparator();
    menu->AddItem("Edit Mode");
    // "Resolution": 10 glyphs of 5 pixels; text height 10.
    EXPECT_EQ(Math::Vector2t<int>(50 + 44, 3 * 22 + 4), menu->GetSize());
    EXPECT_EQ(Math::Vector2t<int>(94, 4), separator->GetSize());

    GUI::Menu* shortMenu = new GUI::Menu(skin, root, owner);
    shortMenu->AddItem("A");
    shortMenu->AddSeparator();
    EXPECT_EQ(Math::Vector2t<int>(49, 26), shortMenu->GetSize()) << "the separator widens nothing";
}

TEST_F(MenuTest, ASubMenuOpensBesideItsItemAndToTheLeftAtTheRightEdge)
{
    GUI::MenuItem* resolution = menu->AddItem("Resolution");
    GUI::Menu* sub = resolution->GetSubMenu();
    EXPECT_EQ(root, sub->GetParent()) << "a sibling of its menu";
    EXPECT_EQ(owner, sub->GetOwner());
    sub->AddItem("Fine");
    menu->SetPosition(100, 30);
    menu->Show();
    resolution->SetHighlighted(true);
    Frame();
    Frame();
    EXPECT_TRUE(sub->IsVisible());
    EXPECT_EQ(Math::Vector2t<int>(194, 30), sub->GetPosition());

    resolution->SetHighlighted(false);
    EXPECT_FALSE(sub->IsVisible());
    // 400 wide: from x 300 the sub-menu would reach 300 + 94 + 44 + 20.
    menu->SetPosition(300, 30);
    resolution->SetHighlighted(true);
    Frame();
    EXPECT_EQ(Math::Vector2t<int>(300 - sub->GetSize().x, 30), sub->GetPosition());
}

TEST_F(MenuTest, HoverOpensTheSubMenuAndItsItemsClickReachesTheOwner)
{
    GUI::MenuItem* first = menu->AddItem("First");
    GUI::MenuItem* more = menu->AddItem("More");
    GUI::MenuItem* deep = more->GetSubMenu()->AddItem("Deep");
    menu->SetPosition(10, 10);
    menu->Show();
    Frame();
    // Over "First", then over "More", which opens its sub-menu to the right.
    Move(20, 15);
    EXPECT_TRUE(first->IsHighlighted());
    Move(20, 40);
    EXPECT_FALSE(first->IsHighlighted());
    EXPECT_TRUE(more->IsHighlighted());
    EXPECT_EQ(more, menu->GetActiveItem());
    Frame();
    Frame();
    GUI::Menu* sub = more->GetSubMenu();
    ASSERT_TRUE(sub->IsVisible());
    Math::Vector2t<int> at = sub->GetPosition();
    Move(at.x + 5, at.y + 5);
    Frame();
    EXPECT_TRUE(sub->IsVisible());
    Click(at.x + 5, at.y + 5);
    ASSERT_EQ(1u, owner->clicked.size());
    EXPECT_EQ(deep, owner->clicked[0]);

    // Hiding the menu hides its open sub-menu.
    menu->Hide();
    EXPECT_FALSE(more->IsHighlighted());
    EXPECT_FALSE(sub->IsVisible());
}

TEST_F(MenuTest, AShownMenuHidesOnceTheFocusMovedToItsParent)
{
    menu->AddItem("Only");
    menu->Show();
    Frame();
    Frame();
    EXPECT_TRUE(menu->IsVisible());
    root->Focus();
    Frame();
    EXPECT_FALSE(menu->IsVisible());
    // Closing a menu closes its parts.
    GUI::Widget* container = menu->GetContainer();
    menu->Close();
    EXPECT_EQ(nullptr, menu->GetParent());
    EXPECT_EQ(nullptr, container->GetParent());
    EXPECT_EQ(0, menu->GetChildCount());
    Frame();
}

} // namespace
