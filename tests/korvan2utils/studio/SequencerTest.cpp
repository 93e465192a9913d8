// The sequencer over a small sync data: snapping, dragging and resizing blocks, selections moving together,
// drawing blocks on an empty row, copy and paste with the play position, deleting blocks and tracks, the
// ruler, twenty rows of more groups and the red of selected blocks.
#include "korvan2utils/studio/Sequencer.h"
#include "korvan/input/Key.h"
#include "tests/korvan2utils/studio/ToolTesting.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

using namespace ToolTesting;

namespace
{

typedef Math::Vector4t<unsigned char> Rgba;

class SequencerTest : public RecordingToolHost
{
public:
    void SetUp() override
    {
        RecordingToolHost::SetUp();
        root->SetSize(1000, 400);
        for (const char* name : {"A", "B"})
        {
            Studio::TrackGroup* group = syncData->GetGroup(syncData->AddGroup(name));
            group->tracks.Add(syncData->GetTrack(syncData->AddTrack(String(".") + String(name))));
        }
        sequencer = Attach(new Studio::Sequencer(this, skin), 0, 0);
        sequencer->GetZoomSlider()->SetValue(1.0f);
        Frame();
        Frame();
        Frame();
    }

    // A frame that rebuilds the view, as the next one within 0.03 seconds would.
    void Frame()
    {
        sequencer->Invalidate(sequencer);
        RecordingToolHost::Frame();
    }
    int Block(int start, int length, int group = 0)
    {
        int index = syncData->CreateBlock(start, length, syncData->GetGroup(group));
        Frame();
        return index;
    }
    // A point inside the block's widget, in window coordinates.
    Math::Vector2t<int> On(int index)
    {
        Studio::BlockWidget* w = sequencer->FindBlockWidget(index);
        EXPECT_NE(nullptr, w) << index;
        return w ? At(w) + Math::Vector2t<int>(2, 5) : Math::Vector2t<int>(0, 0);
    }
    // The window x of a time on the timeline, rounded to the nearest pixel.
    int X(double qticks)
    {
        double p = (0.1 + 1.0) * 6.0 / 64.0;
        return At(sequencer->GetTimeline()).x + static_cast<int>(std::lround(qticks * p));
    }
    int RowY(int row) { return At(sequencer->GetTrackWidget(row)).y + 8; }
    void MenuClick(const char* item)
    {
        sequencer->OnClick(sequencer->GetMenuItem(item),
                           GuiTesting::MouseEvent(Input::MouseEventUp, 1, 0, 0));
    }
    Studio::Block* BlockAt(int index) { return syncData->GetBlock(index); }

    Studio::Sequencer* sequencer = nullptr;
};

TEST(SequencerSnapTest, SnapsToTheNearestBarWithHalvesGoingUp)
{
    struct Case
    {
        int t, distance;
    };
    for (const Case& c : {Case{93, -29}, Case{96, 32}, Case{31, -31}, Case{32, 32}, Case{128, 0},
                          Case{-20, 20}, Case{-40, -24}})
        EXPECT_EQ(c.distance, Studio::Sequencer::SnapDistance(c.t)) << c.t;
}

TEST_F(SequencerTest, DragsMoveOrResizeTheSelectionAndReleasesSnap)
{
    int a = Block(93, 64), b = Block(320, 40);
    Math::Vector2t<int> on = On(a);
    Mouse(Input::MouseEventDown, 1, on.x, on.y);
    Move(on.x + 3, on.y);
    EXPECT_EQ(93 + 29, BlockAt(a)->start) << "3 pixels at zoom 1";
    Mouse(Input::MouseEventUp, 1, on.x + 3, on.y);
    EXPECT_EQ(128, BlockAt(a)->start);
    EXPECT_EQ(64, BlockAt(a)->length);
    EXPECT_EQ(320, BlockAt(b)->start) << "not selected";
    Frame();

    // Ctrl+click adds b; a press on a selected block keeps both, and they move together.
    keysDown.insert(Input::KeyControl);
    on = On(b);
    Click(on.x, on.y);
    keysDown.clear();
    ASSERT_EQ(2, sequencer->GetSelection().GetCount());
    Frame();
    EXPECT_EQ(Rgba(255, 0, 0, 255), sequencer->FindBlockWidget(a)->GetColor());
    EXPECT_EQ(Rgba(255, 0, 0, 255), sequencer->FindBlockWidget(b)->GetColor());
    on = On(a);
    Mouse(Input::MouseEventDown, 1, on.x, on.y);
    Move(on.x - 6, on.y);
    EXPECT_EQ(128 - 58, BlockAt(a)->start);
    EXPECT_EQ(320 - 58, BlockAt(b)->start);
    Mouse(Input::MouseEventUp, 1, on.x - 6, on.y);
    EXPECT_EQ(64, BlockAt(a)->start);
    EXPECT_EQ(256, BlockAt(b)->start);
    EXPECT_EQ(64, BlockAt(b)->length) << "40 snaps up to a bar";

    // Shift resizes only; a length under half a bar snaps to 0.
    Click(X(2000), RowY(1));
    EXPECT_EQ(0, sequencer->GetSelection().GetCount()) << "a press on an empty row";
    Frame();
    keysDown.insert(Input::KeyShift);
    on = On(a);
    Mouse(Input::MouseEventDown, 1, on.x, on.y);
    Move(on.x - 5, on.y);
    EXPECT_EQ(64, BlockAt(a)->start);
    EXPECT_EQ(64 - 48, BlockAt(a)->length);
    Mouse(Input::MouseEventUp, 1, on.x - 5, on.y);
    keysDown.clear();
    EXPECT_EQ(0, BlockAt(a)->length);
    EXPECT_EQ(64, BlockAt(b)->length);
}

// A resize to the left stops at a length of 0, where the block's end meets its start, and the release keeps
// it there; the blocks of a selection resize alike, so the shortest stops them all.
TEST_F(SequencerTest, AResizeToTheLeftStopsAtALengthOf0)
{
    int a = Block(640, 64), b = Block(1280, 256, 1);
    keysDown.insert(Input::KeyShift);
    Math::Vector2t<int> on = On(a);
    Mouse(Input::MouseEventDown, 1, on.x, on.y);
    Move(on.x - 2, on.y);
    EXPECT_EQ(64 - 19, BlockAt(a)->length) << "2 pixels at zoom 1";
    Move(on.x - 40, on.y);
    EXPECT_EQ(0, BlockAt(a)->length) << "40 pixels are 388 qticks";
    Move(on.x - 60, on.y);
    EXPECT_EQ(0, BlockAt(a)->length);
    Mouse(Input::MouseEventUp, 1, on.x - 60, on.y);
    EXPECT_EQ(0, BlockAt(a)->length);
    EXPECT_EQ(640, BlockAt(a)->start);
    keysDown.clear();
    Frame();

    // b and a block of one bar, shortened together by more than the bar.
    int c = Block(2560, 64);
    Click(On(b).x, On(b).y);
    keysDown.insert(Input::KeyControl);
    Click(On(c).x, On(c).y);
    keysDown = {Input::KeyShift};
    on = On(b);
    Mouse(Input::MouseEventDown, 1, on.x, on.y);
    Move(on.x - 10, on.y);
    EXPECT_EQ(0, BlockAt(c)->length);
    EXPECT_EQ(256 - 64, BlockAt(b)->length);
    Mouse(Input::MouseEventUp, 1, on.x - 10, on.y);
    keysDown.clear();
    EXPECT_EQ(0, BlockAt(c)->length);
    EXPECT_EQ(192, BlockAt(b)->length);
}

// Blocks far along the timeline, or a play position there, at the closest zoom: every time the view turns
// into a pixel lies where the GUI's 16-bit quads can draw it, and on the side of the view it lies on.
TEST_F(SequencerTest, TimesFarAlongTheTimelineStayOnTheirSideOfTheView)
{
    enum Side
    {
        Left,
        Inside,
        Right
    };
    struct Case
    {
        const char* what;
        int start;
        bool playing;
        double play;
        Side block, marker;
    };
    const Case cases[] = {
        {"a block near the last qtick", INT_MAX - 64, false, 0.0, Right, Inside},
        {"the play position near the last qtick, paused", 0, false, INT_MAX - 300.0, Inside, Right},
        {"playing near the last qtick", 0, true, INT_MAX - 300.0, Left, Inside},
        {"a block near the first qtick", INT_MIN, false, 0.0, Left, Inside},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        int index = Block(c.start, 64);
        sequencer->GetZoomSlider()->SetValue(100.0f);
        sequencer->GetScrollBar()->SetScrollPosition(0);
        paused = !c.playing;
        qticks = c.play;
        Frame();
        Frame();
        const int left = At(sequencer->GetTimeline()).x;
        const int right = left + sequencer->GetTimeline()->GetSize().x;
        // The side of the view a span of window pixels lies on.
        auto side = [&](int64_t from, int64_t to)
        {
            EXPECT_LE(-32768, from);
            EXPECT_GE(32767, to);
            return to <= left ? Left : from >= right ? Right : Inside;
        };
        Studio::BlockWidget* widget = sequencer->FindBlockWidget(index);
        ASSERT_NE(nullptr, widget);
        const int64_t from = (int64_t)left + widget->GetPosition().x;
        EXPECT_EQ(c.block, side(from, from + widget->GetSize().x));
        // The marker's line stands 6 pixels into it, its arrow 14 pixels wide.
        const int64_t marker = (int64_t)left + sequencer->GetMarker()->GetPosition().x;
        EXPECT_EQ(c.marker, side(marker + 6, marker + 7));
        EXPECT_GE(32767, marker + 14);
        syncData->RemoveBlock(index);
    }
}

// Blocks on the last bars of the timeline, shown by playing there: a drag or a resize that would take a
// block's end (start + length) past the last qtick of an int takes the selection only as far as that qtick,
// all of it alike. The last bar starts 63 qticks before that qtick.
TEST_F(SequencerTest, ADragAgainstTheEndOfTheTimelineStopsThere)
{
    const int lastBar = INT_MAX - 63;
    int far = Block(lastBar - 64, 64), near = Block(lastBar - 192, 64, 1);
    paused = false;
    qticks = INT_MAX - 300.0;
    Frame();
    keysDown.insert(Input::KeyControl);
    Click(On(far).x, On(far).y);
    Click(On(near).x, On(near).y);
    keysDown.clear();
    ASSERT_EQ(2, sequencer->GetSelection().GetCount());
    Math::Vector2t<int> on = On(far);
    Mouse(Input::MouseEventDown, 1, on.x, on.y);
    Move(on.x + 3, on.y);
    EXPECT_EQ(lastBar - 64 + 29, BlockAt(far)->start) << "3 pixels at zoom 1";
    EXPECT_EQ(lastBar - 192 + 29, BlockAt(near)->start);
    Move(on.x + 9, on.y);
    EXPECT_EQ(INT_MAX - 64, BlockAt(far)->start) << "34 of the 58 qticks of 6 pixels";
    EXPECT_EQ(lastBar - 192 + 63, BlockAt(near)->start);
    Mouse(Input::MouseEventUp, 1, on.x + 9, on.y);
    EXPECT_EQ(INT_MAX - 64, BlockAt(far)->start) << "the bar its start would snap to lies past the end";
    EXPECT_EQ(64, BlockAt(far)->length);
    EXPECT_EQ(lastBar - 128, BlockAt(near)->start);
    Frame();

    keysDown.insert(Input::KeyShift);
    on = On(far);
    Mouse(Input::MouseEventDown, 1, on.x, on.y);
    Move(on.x + 3, on.y);
    Mouse(Input::MouseEventUp, 1, on.x + 3, on.y);
    keysDown.clear();
    EXPECT_EQ(64, BlockAt(far)->length);
    EXPECT_EQ(int64_t(INT_MAX), int64_t(BlockAt(far)->start) + BlockAt(far)->length);
    Frame();
    EXPECT_LT(0, sequencer->FindBlockWidget(far)->GetSize().x);
}

// Copies land at the play position, or as near it as the timeline holds the last of them; copies from
// anywhere land there.
TEST_F(SequencerTest, APasteLandsAsNearItsTimeAsTheTimelineHoldsItsBlocks)
{
    int a = Block(0, 64), far = Block(INT_MAX - 63 - 64, 64, 1);
    Click(On(a).x, On(a).y);
    paused = false;
    qticks = INT_MAX - 300.0;
    Frame();
    keysDown.insert(Input::KeyControl);
    Click(On(far).x, On(far).y);
    sequencer->OnKey(sequencer, 'C', Input::KeyEventDown);
    keysDown.clear();
    ASSERT_EQ(2, sequencer->GetClipboardCount());
    paused = true;
    qticks = 1000.0;
    MenuClick("Paste Block(s)");
    ASSERT_EQ(4, syncData->GetBlockCount());
    EXPECT_EQ(63, BlockAt(2)->start);
    EXPECT_EQ(INT_MAX - 64, BlockAt(3)->start);
    EXPECT_EQ(double(INT_MAX), qticks) << "the pasted end";

    const int late = Block(200000000, 64);
    Click(X(2000), RowY(1));
    paused = false;
    qticks = 200000000.0;
    Frame();
    Click(On(late).x, On(late).y);
    keysDown.insert(Input::KeyControl);
    sequencer->OnKey(sequencer, 'C', Input::KeyEventDown);
    keysDown.clear();
    ASSERT_EQ(1, sequencer->GetClipboardCount());
    paused = true;
    qticks = 1000.0;
    MenuClick("Paste Block(s)");
    EXPECT_EQ(1000, BlockAt(syncData->GetBlockCount() - 1)->start);
}

// A block drawn on the last bars of the timeline, shown by playing there, ends at the last whole bar that
// ends within an int.
TEST_F(SequencerTest, DrawingAtTheEndOfTheTimelineStopsAtItsLastWholeBar)
{
    paused = false;
    qticks = INT_MAX - 300.0;
    Frame();
    const int x = At(sequencer->GetTimeline()).x;
    Mouse(Input::MouseEventDown, 1, x + 5, RowY(1));
    Move(x + 200, RowY(1));
    Mouse(Input::MouseEventUp, 1, x + 200, RowY(1));
    ASSERT_EQ(1, syncData->GetBlockCount());
    EXPECT_EQ(INT_MAX - 63 - 192, BlockAt(0)->start);
    EXPECT_EQ(192, BlockAt(0)->length) << "up to the last bar, which starts 63 qticks before the end";
}

TEST_F(SequencerTest, DrawingOnAnEmptyRowMakesABlockOfWholeBars)
{
    Mouse(Input::MouseEventDown, 1, X(2.4 * 64), RowY(1));
    Move(X(5.6 * 64), RowY(1));
    Mouse(Input::MouseEventUp, 1, X(5.6 * 64), RowY(1));
    ASSERT_EQ(1, syncData->GetBlockCount());
    EXPECT_EQ(128, BlockAt(0)->start);
    EXPECT_EQ(256, BlockAt(0)->length);
    EXPECT_EQ(syncData->GetGroup(1), BlockAt(0)->group);

    Mouse(Input::MouseEventDown, 1, X(9.6 * 64), RowY(0));
    Move(X(7.4 * 64), RowY(0));
    Mouse(Input::MouseEventUp, 1, X(7.4 * 64), RowY(0));
    EXPECT_EQ(1, syncData->GetBlockCount()) << "right to left makes nothing";

    // The ruler seeks.
    Mouse(Input::MouseEventDown, 1, X(640), At(sequencer).y + 22);
    EXPECT_NEAR(640.0, qticks, 10.0);
    Move(X(1280), At(sequencer).y + 22);
    EXPECT_NEAR(1280.0, qticks, 10.0);
    Mouse(Input::MouseEventUp, 1, X(1280), At(sequencer).y + 22);
    EXPECT_EQ(1, syncData->GetBlockCount());
}

TEST_F(SequencerTest, CopiesPastesAndDeletesBlocks)
{
    int a = Block(64, 64), b = Block(256, 64, 1);
    keysDown.insert(Input::KeyControl);
    Click(On(a).x, On(a).y);
    Click(On(b).x, On(b).y);
    keysDown.clear();
    qticks = 1000.0;
    MenuClick("Copy Block(s)");
    EXPECT_EQ(2, sequencer->GetClipboardCount());
    MenuClick("Paste Block(s)");
    ASSERT_EQ(4, syncData->GetBlockCount());
    EXPECT_EQ(1000, BlockAt(2)->start);
    EXPECT_EQ(1192, BlockAt(3)->start);
    EXPECT_EQ(syncData->GetGroup(1), BlockAt(3)->group) << "on the row of the copied block";
    EXPECT_EQ(1256.0, qticks) << "paused: the time moves to the pasted end";
    ASSERT_EQ(2, sequencer->GetSelection().GetCount());
    Frame();
    for (int index : {2, 3})
        EXPECT_EQ(Rgba(255, 0, 0, 255), sequencer->FindBlockWidget(index)->GetColor()) << index;
    EXPECT_FALSE(Rgba(255, 0, 0, 255) == sequencer->FindBlockWidget(a)->GetColor());

    // Ctrl+C, Ctrl+V by keys: the time goes to the copied end, the paste lands right after.
    Click(X(2000), RowY(1));
    keysDown.insert(Input::KeyControl);
    Click(On(a).x, On(a).y);
    Click(On(b).x, On(b).y);
    sequencer->OnKey(sequencer, 'C', Input::KeyEventDown);
    EXPECT_EQ(320.0, qticks);
    sequencer->OnKey(sequencer, 'V', Input::KeyEventDown);
    keysDown.clear();
    ASSERT_EQ(6, syncData->GetBlockCount());
    EXPECT_EQ(320, BlockAt(4)->start);
    EXPECT_EQ(512, BlockAt(5)->start);
    EXPECT_EQ(576.0, qticks);

    // Delete by the menu, then by the Delete key's release.
    MenuClick("Delete Block(s)");
    EXPECT_EQ(nullptr, BlockAt(4));
    EXPECT_EQ(nullptr, BlockAt(5));
    EXPECT_EQ(0, sequencer->GetSelection().GetCount());
    Frame();
    Click(On(2).x, On(2).y);
    sequencer->OnKey(sequencer, Input::KeyDelete, Input::KeyEventDown);
    EXPECT_NE(nullptr, BlockAt(2));
    sequencer->OnKey(sequencer, Input::KeyDelete, Input::KeyEventUp);
    EXPECT_EQ(nullptr, BlockAt(2));
    EXPECT_EQ(6, syncData->GetBlockCount()) << "slots stay";
}

TEST_F(SequencerTest, EveryBlockKeepsItsNameWhileOthersComeAndGo)
{
    std::map<int, std::string> names;
    for (const char* name : {"P", "Q", "R", "S", "T"})
    {
        int index = Block(static_cast<int>(names.size()) * 128, 64);
        syncData->SetBlockName(index, name);
        names[index] = name;
    }
    auto select = [this](int index) { Click(On(index).x, On(index).y); };
    struct Step
    {
        const char* what;
        std::function<void()> act;
        int gone;
        int renamed;
        const char* name;
    };
    const Step steps[] = {
        {"the names given", [] {}, -1, -1, nullptr},
        {"the first deleted",
         [&]
         {
             select(0);
             MenuClick("Delete Block(s)");
         },
         0, -1, nullptr},
        {"a middle one deleted by its key",
         [&]
         {
             select(2);
             Key(Input::KeyDelete, Input::KeyEventDown);
             Key(Input::KeyDelete, Input::KeyEventUp);
         },
         2, -1, nullptr},
        {"the last deleted",
         [&]
         {
             select(4);
             MenuClick("Delete Block(s)");
         },
         4, -1, nullptr},
        {"one drawn",
         [&]
         {
             Mouse(Input::MouseEventDown, 1, X(20 * 64), RowY(1));
             Move(X(24 * 64), RowY(1));
             Mouse(Input::MouseEventUp, 1, X(24 * 64), RowY(1));
         },
         -1, 5, "Block"},
        {"one renamed",
         [&]
         {
             select(3);
             Key(Input::KeyBackspace, Input::KeyEventDown);
             Key(Input::KeyBackspace, Input::KeyEventUp);
             for (char c : std::string("Xy"))
                 Key(c, Input::KeyEventCharacter);
         },
         -1, 3, "Xy"},
        {"the renamed one's neighbour deleted",
         [&]
         {
             select(1);
             MenuClick("Delete Block(s)");
         },
         1, -1, nullptr},
    };
    for (const Step& step : steps)
    {
        step.act();
        if (step.gone >= 0)
            names.erase(step.gone);
        if (step.renamed >= 0)
            names[step.renamed] = step.name;
        // The widgets take their places in one frame; their boxes tell of it in the next.
        Frame();
        Frame();
        for (int index = 0; index < syncData->GetBlockCount(); ++index)
        {
            Studio::Block* block = BlockAt(index);
            ASSERT_EQ(names.count(index) > 0, block != nullptr) << step.what << ": slot " << index;
            if (!block)
                continue;
            EXPECT_EQ(names[index], block->name.GetCString()) << step.what << ": block " << index;
            Studio::BlockWidget* widget = sequencer->FindBlockWidget(index);
            ASSERT_NE(nullptr, widget) << step.what << ": block " << index;
            EXPECT_EQ(names[index], widget->GetName().GetCString()) << step.what << ": widget of " << index;
        }
    }
}

// A name typed but not yet told when a project is loaded belonged to a block of the model that went: the
// loaded blocks keep their own names, whether the new model has fewer blocks or more.
TEST_F(SequencerTest, ANameTypedBeforeALoadStaysWithTheModelThatWent)
{
    // As the root loads a project: the tools forget the model, which then takes the file's blocks, named
    // by the prefix and their slots.
    auto load = [this](int blocks, const char* prefix)
    {
        Studio::SyncData loaded;
        Studio::TrackGroup* group = loaded.GetGroup(loaded.AddGroup("A"));
        group->tracks.Add(loaded.GetTrack(loaded.AddTrack(".A")));
        for (int i = 0; i < blocks; ++i)
            loaded.SetBlockName(loaded.CreateBlock(i * 128, 64, group), String(prefix) + String(i));
        sequencer->ForgetModel();
        syncData->Take(loaded);
        Frame();
        Frame();
    };
    for (int blocks : {2, 8})
    {
        SCOPED_TRACE(blocks);
        load(5, "old");
        Click(On(3).x, On(3).y);
        Key(Input::KeyBackspace, Input::KeyEventDown);
        for (char c : std::string("Xy"))
            Key(c, Input::KeyEventCharacter);
        load(blocks, "n");

        ASSERT_EQ(blocks, syncData->GetBlockCount());
        for (int i = 0; i < blocks; ++i)
        {
            EXPECT_EQ(std::string("n") + std::to_string(i), BlockAt(i)->name.GetCString()) << i;
            ASSERT_NE(nullptr, sequencer->FindBlockWidget(i)) << i;
            EXPECT_EQ(BlockAt(i)->name, sequencer->FindBlockWidget(i)->GetName()) << i;
        }
    }
}

TEST_F(SequencerTest, DeleteTrackRemovesTheRowsGroupOnce)
{
    int a = Block(64, 64, 1);
    Studio::Sequencer* second = Attach(new Studio::Sequencer(this, skin), 0, 250);
    Frame();
    Click(X(2000), RowY(1), 2);
    EXPECT_EQ(syncData->GetGroup(1), sequencer->GetSelectedGroup());
    EXPECT_TRUE(sequencer->GetMenu()->IsVisible());
    // The same group chosen in the second sequencer, deleted from the first: the second does nothing.
    sequencer->GetMenu()->Hide();
    second->OnClick(second->GetTrackWidget(1)->GetBackground(),
                    GuiTesting::MouseEvent(Input::MouseEventUp, 2, 5, 5));
    EXPECT_EQ(syncData->GetGroup(1), second->GetSelectedGroup());
    MenuClick("Delete Track");
    EXPECT_EQ(1, syncData->GetGroupCount());
    EXPECT_EQ(nullptr, BlockAt(a));
    second->OnClick(second->GetMenuItem("Delete Track"),
                    GuiTesting::MouseEvent(Input::MouseEventUp, 1, 0, 0));
    EXPECT_EQ(1, syncData->GetGroupCount());
    Frame();
    EXPECT_FALSE(sequencer->GetTrackWidget(1)->IsVisible());
    // A right click on a block selects no group.
    int b = Block(0, 128, 0);
    Click(On(b).x, On(b).y, 2);
    EXPECT_EQ(nullptr, sequencer->GetSelectedGroup());
}

TEST_F(SequencerTest, TwentyRowsOfMoreGroupsAndTheRuler)
{
    for (int i = 2; i < 25; ++i)
        syncData->AddGroup(String("G") + String(i));
    int late = Block(0, 64, 22), early = Block(0, 64, 19);
    EXPECT_EQ(nullptr, sequencer->FindBlockWidget(late)) << "group 22 has no row";
    EXPECT_NE(nullptr, sequencer->FindBlockWidget(early));
    EXPECT_EQ(String("G19"), sequencer->GetNameLabel(19)->GetText());
    EXPECT_TRUE(sequencer->GetNameLabel(19)->IsVisible());
    // A pasted block whose group was deleted has no row either.
    keysDown.insert(Input::KeyControl);
    Click(On(early).x, On(early).y);
    sequencer->OnKey(sequencer, 'C', Input::KeyEventDown);
    keysDown.clear();
    syncData->RemoveGroup(syncData->GetGroup(19));
    MenuClick("Paste Block(s)");
    Frame();
    EXPECT_EQ(nullptr, sequencer->FindBlockWidget(syncData->GetBlockCount() - 1));

    // Every 4th bar below zoom 32, every bar from 32 on.
    EXPECT_EQ(String("4"), sequencer->GetBarLabel(1)->GetText());
    sequencer->GetZoomSlider()->SetValue(32.0f);
    Frame();
    EXPECT_EQ(String("1"), sequencer->GetBarLabel(1)->GetText());

    // A wheel notch moves the song by 1.2 seconds, and not below 0.
    qticks = 0.0;
    Mouse(Input::MouseEventWheel, 0, X(100), RowY(0), 120);
    EXPECT_NEAR(1.2, GetTime(), 1e-9);
    Mouse(Input::MouseEventWheel, 0, X(100), RowY(0), -360);
    EXPECT_EQ(0.0, GetTime());

    Xml::Element* element = sequencer->SaveToXml();
    EXPECT_EQ(String("sequencer"), element->GetName());
    EXPECT_EQ(String("(960, 240)"), element->GetAttribute("size"));
    element->Release();
}

} // namespace
