// The list box: items stacked by height and shown while they reach into the list, the scroll bar's steps
// and page, selection by height from a press on any descendant, the wheel, and items that leave.
#include "korvan2utils/gui/ListBox.h"
#include "tests/korvan2utils/gui/RecordingHost.h"

using namespace GuiTesting;

namespace
{

class ListBoxTest : public RecordingHost
{
public:
    void SetUp() override
    {
        RecordingHost::SetUp();
        list = Attach(new GUI::ListBox(skin), 0, 0);
        list->SetSize(100, 150);
        for (GUI::Widget*& item : items)
        {
            item = new GUI::Widget(blitter);
            item->SetSize(50, 100);
            list->AddChild(item);
        }
        Frame();
    }

    GUI::ListBox* list = nullptr;
    GUI::Widget* items[3] = {};
};

TEST_F(ListBoxTest, ShowsTheItemsThatReachIntoTheListAndScrollsByPixels)
{
    GUI::ScrollBar* bar = list->GetScrollBar();
    EXPECT_EQ(300, bar->GetStepCount());
    EXPECT_EQ(150, bar->GetPageSize());
    EXPECT_EQ(list->GetContent(), items[0]->GetParent());
    EXPECT_EQ(Math::Vector2t<int>(2, 100), items[1]->GetPosition());
    EXPECT_TRUE(items[1]->IsVisible());
    EXPECT_FALSE(items[2]->IsVisible());
    bar->SetScrollPosition(50);
    Frame();
    EXPECT_FALSE(items[2]->IsVisible()) << "50 pixels scrolled: the third item starts at the bottom edge";
    bar->SetScrollPosition(51);
    Frame();
    EXPECT_TRUE(items[2]->IsVisible());
    EXPECT_EQ(Math::Vector2t<int>(2, 149), items[2]->GetPosition());
    EXPECT_EQ(Math::Vector2t<int>(2, -51), items[0]->GetPosition());

    // A notch up from 30 scrolls 12 pixels back.
    bar->SetScrollPosition(30);
    Mouse(Input::MouseEventWheel, 0, 10, 50, 120);
    EXPECT_EQ(18, bar->GetScrollPosition());
    Frame();
    EXPECT_EQ(Math::Vector2t<int>(2, -18), items[0]->GetPosition());

    // A taller first item shifts the others at the next update.
    bar->SetScrollPosition(0);
    items[0]->SetSize(50, 120);
    Frame();
    EXPECT_EQ(120, items[1]->GetPosition().y);
    EXPECT_EQ(320, bar->GetStepCount());
}

TEST_F(ListBoxTest, APressSelectsByHeightAndThePanelSitsUnderTheItem)
{
    Mouse(Input::MouseEventDown, 1, 10, 100);
    Mouse(Input::MouseEventUp, 1, 10, 100);
    EXPECT_EQ(-1, list->GetSelectedIndex()) << "exactly at the border";
    Mouse(Input::MouseEventDown, 1, 10, 101);
    Mouse(Input::MouseEventUp, 1, 10, 101);
    EXPECT_EQ(1, list->GetSelectedIndex());
    Frame();
    GUI::Panel* selection = list->GetSelectionPanel();
    EXPECT_TRUE(selection->IsVisible());
    EXPECT_EQ(Math::Vector2t<int>(2, 100), selection->GetPosition());
    EXPECT_EQ(Math::Vector2t<int>(50, 100), selection->GetSize());
    // Below the last item nothing changes.
    list->SetSize(100, 400);
    Frame();
    Mouse(Input::MouseEventDown, 1, 10, 350);
    EXPECT_EQ(1, list->GetSelectedIndex());
    Mouse(Input::MouseEventUp, 1, 10, 350);
}

TEST_F(ListBoxTest, ItemsThatLeaveAreNoLongerItemsAndOthersCannotBeRemoved)
{
    // Closed, an item leaves the content and the list; the collection destroys it.
    items[0]->Close();
    Frame();
    Frame();
    EXPECT_EQ(200, list->GetScrollBar()->GetStepCount()) << "two items left";
    EXPECT_EQ(Math::Vector2t<int>(2, 0), items[1]->GetPosition());
    list->RemoveChild(items[2]);
    EXPECT_EQ(nullptr, items[2]->GetParent());
    items[2]->Release();
    GUI::Widget* stranger = new GUI::Widget(blitter);
    try
    {
        list->RemoveChild(stranger);
        ADD_FAILURE() << "removed a widget that is not an item";
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(String("The Array doesn't contain the given value"), e.GetMessage());
    }
    stranger->Release();
    Frame();
    EXPECT_EQ(100, list->GetScrollBar()->GetStepCount());
}

} // namespace
