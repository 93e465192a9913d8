// The tool window driven through the root on a recording blitter: dragging by the title and holding at the
// parent's edges, resizing from the corner down to its minimum, collapsing and expanding in place, and
// closing with "X", which the parent hears of and which always closes.
#include "korvan2utils/gui/Applet.h"
#include "tests/korvan2utils/gui/RecordingHost.h"

using namespace GuiTesting;

namespace
{

// A parent that says no to every close and counts how often it was asked.
class Refusing : public GUI::Widget
{
public:
    explicit Refusing(Draw2D::Blitter* blitter) : GUI::Widget(blitter) {}
    bool CanClose(GUI::Widget* closing) override
    {
        asked.push_back(closing);
        return false;
    }
    std::vector<GUI::Widget*> asked;
};

class Tool : public GUI::Applet
{
public:
    Tool(GUI::Skin* skin, bool& destroyed) : GUI::Applet(skin), destroyed(destroyed) {}
    ~Tool() override { destroyed = true; }
    bool& destroyed;
};

class AppletTest : public RecordingHost
{
public:
    void SetUp() override
    {
        RecordingHost::SetUp();
        parent = Attach(new Refusing(blitter), 0, 0);
        parent->SetSize(400, 300);
        applet = new Tool(skin, destroyed);
        applet->SetPosition(50, 50);
        applet->SetSize(200, 100);
        parent->AddChild(applet);
        Frame();
    }

    Math::Vector2t<int> At() { return applet->GetPosition(); }
    Math::Vector2t<int> Size() { return applet->GetSize(); }

    Refusing* parent = nullptr;
    Tool* applet = nullptr;
    bool destroyed = false;
};

TEST_F(AppletTest, LaysItsPartsOutAndPutsTheToolsWidgetsIntoTheContent)
{
    GUI::Widget* content = applet->GetContentPanel();
    EXPECT_EQ(Math::Vector2t<int>(2, 20), content->GetPosition());
    EXPECT_EQ(Math::Vector2t<int>(196, 78), content->GetSize());
    EXPECT_TRUE(content->IsClipping());
    EXPECT_EQ(Math::Vector2t<int>(181, 1), applet->GetCloseButton()->GetPosition());
    EXPECT_EQ(Math::Vector2t<int>(162, 1), applet->GetCollapseButton()->GetPosition());
    EXPECT_EQ(Math::Vector2t<int>(180, 20), applet->GetTitleLabel()->GetSize());
    EXPECT_EQ(8, applet->GetChildCount());
    GUI::Widget* tool = new GUI::Widget(blitter);
    applet->AddChild(tool);
    EXPECT_EQ(content, tool->GetParent());
    EXPECT_EQ(8, applet->GetChildCount());
    applet->SetTitle("Tracker");
    EXPECT_EQ(String("Tracker"), applet->GetTitleLabel()->GetText());
}

TEST_F(AppletTest, DraggedByItsTitleAndHeldAtTheParentsTopLeft)
{
    Mouse(Input::MouseEventDown, 1, 100, 55);
    Move(115, 48);
    EXPECT_EQ(Math::Vector2t<int>(65, 43), At());
    // The same move again changes nothing: the anchor is already there.
    Move(115, 48);
    EXPECT_EQ(Math::Vector2t<int>(65, 43), At());
    Move(0, 0);
    EXPECT_EQ(Math::Vector2t<int>(0, 0), At());
    Move(600, 500);
    EXPECT_EQ(Math::Vector2t<int>(200, 200), At()) << "held at the right and bottom edges";
    Mouse(Input::MouseEventUp, 1, 600, 500);
    Move(500, 400);
    EXPECT_EQ(Math::Vector2t<int>(200, 200), At()) << "released";

    // Left and right together start no drag.
    Mouse(Input::MouseEventDown, 3, 250, 205);
    Move(240, 190);
    Mouse(Input::MouseEventUp, 3, 240, 190);
    EXPECT_EQ(Math::Vector2t<int>(200, 200), At());
}

TEST_F(AppletTest, ResizedFromItsCornerDownToItsMinimum)
{
    // The body's uncovered edge at the bottom-right corner.
    Mouse(Input::MouseEventDown, 1, 249, 149);
    Move(269, 159);
    EXPECT_EQ(Math::Vector2t<int>(220, 110), Size());
    Move(0, 0);
    EXPECT_EQ(Math::Vector2t<int>(100, 35), Size());
    EXPECT_EQ(Math::Vector2t<int>(50, 50), At());
    Mouse(Input::MouseEventUp, 1, 0, 0);
    // Away from the corner the body starts nothing.
    Mouse(Input::MouseEventDown, 1, 51, 83);
    Move(70, 90);
    Mouse(Input::MouseEventUp, 1, 70, 90);
    EXPECT_EQ(Math::Vector2t<int>(100, 35), Size());
}

TEST_F(AppletTest, CollapsesKeepingItsRightEdgeAndExpandsToItsOldPlace)
{
    GUI::Button* collapse = applet->GetCollapseButton();
    Click(220, 60);
    EXPECT_TRUE(applet->IsCollapsed());
    EXPECT_EQ(String("<"), collapse->GetText());
    // "Applet" is 6 glyphs of 5 pixels.
    EXPECT_EQ(Math::Vector2t<int>(100, 20), Size());
    EXPECT_EQ(Math::Vector2t<int>(150, 50), At());
    Frame();
    Click(150 + 100 - 38 + 5, 60);
    EXPECT_FALSE(applet->IsCollapsed());
    EXPECT_EQ(String(">"), collapse->GetText());
    EXPECT_EQ(Math::Vector2t<int>(200, 100), Size());
    EXPECT_EQ(Math::Vector2t<int>(50, 50), At());
}

TEST_F(AppletTest, XClosesItTellingTheParentThoughItRefusesAndTheCollectionDestroysIt)
{
    Click(240, 60);
    EXPECT_FALSE(applet->IsVisible());
    EXPECT_EQ(nullptr, applet->GetParent());
    ASSERT_FALSE(parent->asked.empty());
    EXPECT_EQ(applet, parent->asked.back());
    EXPECT_FALSE(destroyed);
    Frame();
    EXPECT_TRUE(destroyed);
}

} // namespace
