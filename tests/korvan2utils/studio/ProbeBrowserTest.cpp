// The probe browser and its tree widget: the tree of 'A.B', 'A.C' and 'X', the node layout while collapsed
// and expanded, the context menu on a caption (not on "Probes"), and its two commands.
#include "korvan2utils/studio/ProbeBrowser.h"
#include "tests/korvan2utils/studio/ToolTesting.h"

using namespace ToolTesting;

namespace
{

class ProbeBrowserTest : public RecordingToolHost
{
public:
    void SetUp() override
    {
        RecordingToolHost::SetUp();
        root->SetSize(800, 600);
        probes->GetProbe("A.B");
        probes->GetProbe("A.C");
        probes->GetProbe("X");
        browser = Attach(new Studio::ProbeBrowser(skin, this), 0, 0);
        Frames();
    }

    // The tree settles from the leaves up, one level per frame.
    void Frames()
    {
        for (int i = 0; i < 4; ++i)
            Frame();
    }
    GUI::TreeWidget* Node(const char* name)
    {
        return dynamic_cast<GUI::TreeWidget*>(browser->FindLabel(probes->GetProbe(name))->GetParent());
    }
    void ClickAt(GUI::Widget* w, int buttons)
    {
        Math::Vector2t<int> at = At(w) + Math::Vector2t<int>(3, 3);
        Click(at.x, at.y, buttons);
    }

    Studio::ProbeBrowser* browser = nullptr;
};

TEST_F(ProbeBrowserTest, LaysNodesOutCollapsedAndExpanded)
{
    GUI::TreeWidget* tree = browser->GetTree();
    GUI::TreeWidget* a = Node("A");
    GUI::TreeWidget* b = Node("A.B");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(2, tree->GetNodes().GetCount());
    EXPECT_EQ(a, tree->GetNodes()[0]);
    ASSERT_EQ(2, a->GetNodes().GetCount());
    EXPECT_EQ(String("C"), dynamic_cast<GUI::Label*>(a->GetNodes()[1]->GetChild(1))->GetText());

    // Collapsed: the node is its caption plus 5 pixels; its children are hidden and not laid out.
    EXPECT_EQ(Math::Vector2t<int>(15, 0), tree->GetLabel()->GetPosition());
    EXPECT_TRUE(tree->GetExpandButton()->IsVisible());
    EXPECT_EQ(20, tree->GetSize().y);
    EXPECT_FALSE(a->IsVisible());

    // Expanding "Probes", then 'A', by their buttons.
    ClickAt(tree->GetExpandButton(), 1);
    Frames();
    EXPECT_EQ(String("-"), tree->GetExpandButton()->GetText());
    EXPECT_TRUE(a->IsVisible());
    EXPECT_EQ(Math::Vector2t<int>(25, 20), a->GetPosition());
    EXPECT_EQ(Math::Vector2t<int>(25, 42), Node("X")->GetPosition());
    EXPECT_EQ(20 + 22 + 22, tree->GetSize().y);
    ClickAt(a->GetExpandButton(), 1);
    Frames();
    EXPECT_EQ(Math::Vector2t<int>(25, 42), Node("A.C")->GetPosition());
    EXPECT_EQ(20 + 22 + 22, a->GetSize().y);
    EXPECT_EQ(20 + (64 + 2) + 22, tree->GetSize().y) << "the parent follows its child's growth";
    EXPECT_EQ(At(tree) + Math::Vector2t<int>(50, 40), At(Node("A.B")));
    struct Expected
    {
        GUI::TreeWidget* node;
        int labelX;
        bool button;
        int height;
    };
    // A node with children shows its button and moves its caption right; a leaf shows neither.
    for (const Expected& e :
         {Expected{a, 15, true, 64}, Expected{b, 0, false, 20}, Expected{Node("X"), 0, false, 20}})
    {
        EXPECT_EQ(Math::Vector2t<int>(e.labelX, 0), e.node->GetLabel()->GetPosition());
        EXPECT_EQ(e.button, e.node->GetExpandButton()->IsVisible());
        EXPECT_EQ(e.height, e.node->GetSize().y);
    }

    // Collapsing "Probes" hides everything below its caption again.
    ClickAt(tree->GetExpandButton(), 1);
    Frames();
    EXPECT_EQ(String("+"), tree->GetExpandButton()->GetText());
    EXPECT_FALSE(a->IsVisible());
    EXPECT_EQ(20, tree->GetSize().y);

    // A caption replaced later is closed and stays out of the nodes.
    GUI::Widget* old = b->GetLabel();
    b->SetLabel(new GUI::Label(blitter, String("new")));
    EXPECT_EQ(nullptr, old->GetParent());
    EXPECT_EQ(0, b->GetNodes().GetCount());
    EXPECT_EQ(2, b->GetChildCount());
    Frame();
}

TEST_F(ProbeBrowserTest, TheContextMenuMakesTrackGroupsAndMonitors)
{
    GUI::TreeWidget* tree = browser->GetTree();
    ClickAt(tree->GetExpandButton(), 1);
    Frames();
    GUI::Menu* menu = browser->GetContextMenu();
    EXPECT_EQ(root, menu->GetParent());

    // Neither entry does anything before a probe was chosen, and "Probes" stands for no probe.
    browser->OnClick(browser->GetTrackItem(), GuiTesting::MouseEvent(Input::MouseEventUp, 1, 0, 0));
    ClickAt(tree->GetLabel(), 2);
    EXPECT_EQ(nullptr, browser->GetSelectedProbe());
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(0, syncData->GetGroupCount());

    GUI::Widget* a = browser->FindLabel(probes->GetProbe("A"));
    ClickAt(a, 2);
    EXPECT_EQ(probes->GetProbe("A"), browser->GetSelectedProbe());
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(At(a) + Math::Vector2t<int>(3, 3), menu->GetPosition());
    Frame();

    for (int round = 1; round <= 2; ++round)
    {
        ClickAt(browser->GetTrackItem(), 1);
        ASSERT_EQ(round, syncData->GetGroupCount());
        Studio::TrackGroup* group = syncData->GetGroup(round - 1);
        EXPECT_EQ(String(".A"), group->name);
        ASSERT_EQ(2, group->tracks.GetCount());
        EXPECT_EQ(String(".A.B"), group->tracks[0]->name);
        EXPECT_EQ(String(".A.C"), group->tracks[1]->name);
        const Array<Probe*>* links = syncData->GetLinks(group->tracks[0]);
        ASSERT_TRUE(links && links->GetCount() == 1);
        EXPECT_EQ(probes->GetProbe("A.B"), (*links)[0]);
        EXPECT_EQ(2 * round, syncData->GetTrackCount());
        EXPECT_EQ(String(".A.C"), syncData->GetTrack(2 * round - 2)->name)
            << "the table keeps the adding order";
        EXPECT_EQ(0, syncData->GetBlockCount());
    }

    // A leaf alone gives a group of one track named like it.
    ClickAt(browser->FindLabel(probes->GetProbe("X")), 2);
    ClickAt(browser->GetTrackItem(), 1);
    ASSERT_EQ(3, syncData->GetGroupCount());
    ASSERT_EQ(1, syncData->GetGroup(2)->tracks.GetCount());
    EXPECT_EQ(String(".X"), syncData->GetGroup(2)->tracks[0]->name);

    ClickAt(a, 2);
    Frame();
    ClickAt(browser->GetMonitorItem(), 1);
    ASSERT_EQ(1u, monitors.size());
    EXPECT_EQ(2, monitors[0]->GetValueIndices().GetCount());
    EXPECT_EQ(root, monitors[0]->GetParent());

    Xml::Element* element = browser->SaveToXml();
    EXPECT_EQ(String("probe_browser"), element->GetName());
    EXPECT_EQ(String("(0, 0)"), element->GetAttribute("pos"));
    element->Release();

    // Closing the browser closes its menu too.
    browser->Close();
    Frame();
    Frame();
    for (int i = 0; i < root->GetChildCount(); ++i)
        EXPECT_EQ(nullptr, dynamic_cast<GUI::Menu*>(root->GetChild(i)));
}

// A probe name of very many parts: the browser builds its nodes without a call for each level and shows
// the tree's first 64 levels; a probe deeper than that comes with the track group of a node above it.
TEST_F(ProbeBrowserTest, ATreeOfVeryManyLevelsShowsItsFirst64AndAGroupAboveHoldsTheDeeperProbes)
{
    std::string name = "d";
    for (int i = 1; i < 300000; ++i)
        name += ".d";
    Probe* deep = probes->GetProbe(name.c_str());
    Studio::ProbeBrowser* tall = Attach(new Studio::ProbeBrowser(skin, this), 0, 0);
    Frames();
    Probe* node = probes->GetRoot();
    Probe* lowest = nullptr;
    for (int level = 1; level <= 66; ++level)
    {
        node = node->FindChild("d");
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(level <= 64, tall->FindLabel(node) != nullptr) << "level " << level;
        if (level == 64)
            lowest = node;
    }

    tall->OnClick(tall->FindLabel(lowest), GuiTesting::MouseEvent(Input::MouseEventUp, 2, 0, 0));
    EXPECT_EQ(lowest, tall->GetSelectedProbe());
    tall->OnClick(tall->GetTrackItem(), GuiTesting::MouseEvent(Input::MouseEventUp, 1, 0, 0));
    ASSERT_EQ(1, syncData->GetGroupCount());
    Studio::TrackGroup* group = syncData->GetGroup(0);
    EXPECT_EQ(String(("." + name.substr(0, 64 * 2 - 1)).c_str()), group->name);
    ASSERT_EQ(1, group->tracks.GetCount());
    const Array<Probe*>* links = syncData->GetLinks(group->tracks[0]);
    ASSERT_TRUE(links && links->GetCount() == 1);
    EXPECT_EQ(deep, (*links)[0]);
    tall->Close();
    Frame();
    Frame();
}

} // namespace
