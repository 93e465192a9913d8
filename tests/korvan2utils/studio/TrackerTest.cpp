// The tracker on a block of three tracks: typing keys into cells, what the grid shows of the keys, the
// row labels and headers, navigation with wrapping, the wheel, the resolution, the interpolation keys and
// the status and indicator colours.
#include "korvan2utils/studio/Tracker.h"
#include "korvan/input/Key.h"
#include "tests/korvan2utils/studio/ToolTesting.h"

#include <climits>
#include <functional>
#include <string>

using namespace ToolTesting;

namespace
{

typedef Math::Vector4t<unsigned char> Rgba;

class TrackerTest : public RecordingToolHost
{
public:
    void SetUp() override
    {
        RecordingToolHost::SetUp();
        group = syncData->GetGroup(syncData->AddGroup("G"));
        for (const char* name : {"Postproc.Glow", "A.B.C.D", "X"})
            group->tracks.Add(syncData->GetTrack(syncData->AddTrack(name)));
        block = syncData->GetBlock(syncData->CreateBlock(128, 256, group));
        tracker = Attach(new Studio::Tracker(this), 0, 0);
        tracker->SetBlock(block);
        Frame();
    }

    // The focus moves to the cell and shows its key in one frame; typing follows.
    void Edit(int column, int row, const char* text)
    {
        tracker->FocusCell(column, row);
        Frame();
        Type(text);
    }
    void Type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            Key(*c, Input::KeyEventCharacter);
        Frame();
    }
    void Press(int key)
    {
        Key(key, Input::KeyEventDown);
        Key(key, Input::KeyEventUp);
    }
    Studio::Pattern* PatternOf(int track) { return block->patterns[track]; }
    static Studio::Key MakeKey(int time, float value, int mode = Studio::InterpolationModeLinear)
    {
        Studio::Key key;
        key.time = time;
        key.leftValue = key.rightValue = value;
        key.interpolation = mode;
        return key;
    }
    // The visible cell whose text box has the focus, as (column, row); (-1, -1) for none.
    Math::Vector2t<int> Focused()
    {
        for (int r = 0; r < Studio::Tracker::Rows; ++r)
            for (int c = 0; c < Studio::Tracker::Columns; ++c)
                if (tracker->GetCell(c, r)->GetTextBox()->HasFocus())
                    return Math::Vector2t<int>(c, r);
        return Math::Vector2t<int>(-1, -1);
    }

    Studio::TrackGroup* group = nullptr;
    Studio::Block* block = nullptr;
    Studio::Tracker* tracker = nullptr;
};

TEST_F(TrackerTest, TypedValuesBecomeKeysOnTheRowsFirstQtick)
{
    EXPECT_EQ(String("Tracker - G"), tracker->GetTitle());
    Edit(0, 3, "0.5");
    Studio::Key key;
    ASSERT_EQ(1, PatternOf(0)->GetKeyCount());
    ASSERT_TRUE(PatternOf(0)->GetKeyAt(48, key));
    EXPECT_EQ(Studio::InterpolationModeLinear, key.interpolation);
    EXPECT_EQ(0.5f, key.leftValue);
    EXPECT_EQ(0.5f, key.rightValue);

    Edit(0, 3, "(1, 2)");
    ASSERT_TRUE(PatternOf(0)->GetKeyAt(48, key));
    EXPECT_EQ(1.0f, key.leftValue);
    EXPECT_EQ(2.0f, key.rightValue);
    tracker->Refresh();
    EXPECT_EQ(String("1, 2"), tracker->GetCell(0, 3)->GetTextBox()->GetText());

    // A typed value clears the rest of its row; clearing the text empties the row.
    PatternOf(1)->SetKey(MakeKey(52, 7.0f));
    tracker->Refresh();
    EXPECT_EQ(Studio::TrackerCell::StatusOffRow, tracker->GetCell(1, 3)->GetStatus());
    Edit(1, 3, "3");
    EXPECT_EQ(1, PatternOf(1)->GetKeyCount());
    EXPECT_TRUE(PatternOf(1)->GetKeyAt(48, key));
    PatternOf(1)->SetKey(MakeKey(60, 7.0f));
    tracker->FocusCell(1, 3);
    Frame();
    Press(Input::KeyBackspace);
    Frame();
    EXPECT_EQ(0, PatternOf(1)->GetKeyCount());

    // Text that is no value colours the cell and writes nothing; the next good value restores it.
    Studio::TrackerCell* cell = tracker->GetCell(2, 4);
    Edit(2, 4, "1,2,3");
    EXPECT_EQ(Studio::TrackerCell::StatusInvalid, cell->GetStatus());
    EXPECT_EQ(Rgba(239, 0, 0, 255), cell->GetBackground()->GetColor()) << "the shade's red alone";
    Edit(2, 4, "x");
    EXPECT_EQ(Studio::TrackerCell::StatusInvalid, cell->GetStatus());
    EXPECT_EQ(0, PatternOf(2)->GetKeyCount());
    Edit(2, 4, "4");
    EXPECT_EQ(Studio::TrackerCell::StatusNormal, cell->GetStatus());
    EXPECT_EQ(Rgba(239, 239, 239, 255), cell->GetBackground()->GetColor()) << "row 4 is a beat row";
    EXPECT_EQ(1, PatternOf(2)->GetKeyCount());

    // F6, F7 and F5 retype the key and colour the indicator.
    struct Case
    {
        int key, mode;
        Rgba indicator;
    };
    for (const Case& c : {Case{Input::KeyF6, Studio::InterpolationModeCosine, Rgba(0, 255, 0, 255)},
                          Case{Input::KeyF7, Studio::InterpolationModeHold, Rgba(255, 0, 0, 255)},
                          Case{Input::KeyF5, Studio::InterpolationModeLinear, Rgba(0, 0, 255, 255)}})
    {
        Press(c.key);
        ASSERT_TRUE(PatternOf(2)->GetKeyAt(64, key));
        EXPECT_EQ(c.mode, key.interpolation);
        EXPECT_EQ(4.0f, key.rightValue);
        EXPECT_EQ(c.indicator, cell->GetIndicator()->GetColor());
    }
    // A cell keeps the mode of the key it showed last for the next value typed into it.
    Press(Input::KeyF7);
    PatternOf(2)->RemoveKeysInRange(0, 256);
    tracker->Refresh();
    EXPECT_EQ(Rgba(239, 239, 239, 255), cell->GetIndicator()->GetColor()) << "no key: the shade";
    Edit(2, 4, "9");
    ASSERT_TRUE(PatternOf(2)->GetKeyAt(64, key));
    EXPECT_EQ(Studio::InterpolationModeHold, key.interpolation);
}

TEST_F(TrackerTest, ShowsKeysLabelsAndHeaders)
{
    EXPECT_EQ(3, tracker->GetVisibleColumns());
    EXPECT_EQ(String("Glow"), tracker->GetHeader(0)->GetText());
    EXPECT_EQ(String("C.D"), tracker->GetHeader(1)->GetText());
    EXPECT_EQ(String("X"), tracker->GetHeader(2)->GetText());
    Frame();
    Frame();
    int widths[3];
    for (int c = 0; c < 3; ++c)
        widths[c] = tracker->GetCellTable()->GetCell(c, 0)->GetSize().x;
    EXPECT_NEAR(widths[0], widths[1], 1);
    EXPECT_NEAR(widths[0], widths[2], 1);
    EXPECT_NEAR(tracker->GetCellTable()->GetSize().x / 3, widths[0], 2);
    for (int c = 3; c < 8; ++c)
        EXPECT_FALSE(tracker->GetCellTable()->GetCell(c, 0)->IsVisible()) << c;

    // Resolution 4: a key at 6 shows off its row; with one at 4 too the row is crowded and shows 6's.
    tracker->SetResolution(4);
    PatternOf(0)->SetKey(MakeKey(6, 2.5f));
    tracker->Refresh();
    Studio::TrackerCell* cell = tracker->GetCell(0, 1);
    EXPECT_EQ(String("2.5"), cell->GetTextBox()->GetText());
    EXPECT_EQ(Studio::TrackerCell::StatusOffRow, cell->GetStatus());
    EXPECT_EQ(Rgba(255, 255, 0, 255), cell->GetBackground()->GetColor());
    PatternOf(0)->SetKey(MakeKey(4, 1.0f, Studio::InterpolationModeCosine));
    tracker->Refresh();
    EXPECT_EQ(String("2.5"), cell->GetTextBox()->GetText());
    EXPECT_EQ(Studio::TrackerCell::StatusCrowded, cell->GetStatus());
    EXPECT_EQ(Rgba(255, 127, 0, 255), cell->GetBackground()->GetColor());
    EXPECT_EQ(Rgba(0, 0, 255, 255), cell->GetIndicator()->GetColor());

    // Row labels at resolution 1: local from 0, global from the block start at qtick 128.
    tracker->SetResolution(1);
    tracker->SetTimeMode(false);
    EXPECT_EQ(String("0:0:0:0"), tracker->GetRowLabel(0)->GetText());
    tracker->SetTimeMode(true);
    EXPECT_EQ(String("2:0:0:0"), tracker->GetRowLabel(0)->GetText());
    tracker->SetTimeMode(false);
    tracker->FocusCell(0, 87);
    int row = 87 - tracker->GetScroll().y;
    ASSERT_TRUE(row >= 0 && row < tracker->GetVisibleRows());
    EXPECT_EQ(String("1:1:1:3"), tracker->GetRowLabel(row)->GetText());
    EXPECT_EQ(Math::Vector2t<int>(0, row), Focused());

    Xml::Element* element = tracker->SaveToXml();
    EXPECT_EQ(String("tracker"), element->GetName());
    EXPECT_EQ(String("(600, 300)"), element->GetAttribute("size"));
    element->Release();
}

TEST_F(TrackerTest, NavigatesWrappingScrollsAndKeepsTheTopRowsTime)
{
    // 16 rows of 16 qticks, all visible.
    tracker->FocusCell(2, 0);
    Press(Input::KeyTab);
    EXPECT_EQ(Math::Vector2t<int>(0, 0), Focused()) << "Tab on the last track wraps to the first";
    Press(Input::KeyArrowUp);
    EXPECT_EQ(Math::Vector2t<int>(0, 15), Focused()) << "Up on row 0 wraps to the block's last row";
    tracker->Layout();
    tracker->Refresh();
    EXPECT_EQ(Math::Vector2t<int>(0, 15), Focused()) << "a refresh leaves the focus in the cell";
    Press(Input::KeyShift);
    Key(Input::KeyShift, Input::KeyEventDown);
    Press(Input::KeyTab);
    Key(Input::KeyShift, Input::KeyEventUp);
    EXPECT_EQ(Math::Vector2t<int>(2, 15), Focused()) << "Shift+Tab wraps backwards";
    // Sideways out of an empty cell at once, out of one with a value only at the second press.
    Press(Input::KeyArrowRight);
    EXPECT_EQ(Math::Vector2t<int>(0, 15), Focused());
    Type("5");
    Press(Input::KeyArrowRight);
    EXPECT_EQ(Math::Vector2t<int>(0, 15), Focused());
    Press(Input::KeyArrowRight);
    EXPECT_EQ(Math::Vector2t<int>(1, 15), Focused());

    // The wheel: 4 rows a notch towards the start, held inside the bar.
    tracker->SetResolution(1);
    tracker->GetVerticalScrollBar()->SetScrollPosition(10);
    Frame();
    EXPECT_EQ(10, tracker->GetScroll().y);
    Mouse(Input::MouseEventWheel, 0, 200, 100, 120);
    EXPECT_EQ(6, tracker->GetScroll().y);
    Mouse(Input::MouseEventWheel, 0, 200, 100, 240);
    EXPECT_EQ(0, tracker->GetScroll().y);
    Mouse(Input::MouseEventWheel, 0, 200, 100, -120);
    EXPECT_EQ(4, tracker->GetScroll().y);

    // 16 to 4 keeps the top row's time: scroll 2 becomes 8.
    tracker->SetResolution(16);
    tracker->GetVerticalScrollBar()->SetScrollPosition(2);
    Frame();
    ASSERT_EQ(2, tracker->GetScroll().y);
    tracker->SetResolution(4);
    EXPECT_EQ(8, tracker->GetScroll().y);
    EXPECT_EQ(64, tracker->GetVerticalScrollBar()->GetStepCount());

    // The menu: a right click shows it; "Bars" while it is shown sets 64 qticks a row and hides it.
    Click(300, 150, 2);
    ASSERT_TRUE(tracker->GetMenu()->IsVisible());
    EXPECT_EQ(Math::Vector2t<int>(300, 150), tracker->GetMenu()->GetPosition());
    tracker->OnClick(tracker->GetMenuItem("Bars"), GuiTesting::MouseEvent(Input::MouseEventUp, 1, 0, 0));
    EXPECT_EQ(64, tracker->GetResolution());
    EXPECT_FALSE(tracker->GetMenu()->IsVisible());
    tracker->OnClick(tracker->GetMenuItem("Right Only"),
                     GuiTesting::MouseEvent(Input::MouseEventUp, 1, 0, 0));
    EXPECT_FALSE(tracker->IsRightOnly()) << "the menu is hidden";
    tracker->OnClick(tracker->GetEditModeButton(), GuiTesting::MouseEvent(Input::MouseEventUp, 1, 0, 0));
    EXPECT_TRUE(tracker->IsRightOnly());
    EXPECT_EQ(String("Right"), tracker->GetEditModeButton()->GetText());
}

TEST_F(TrackerTest, RefusedTextGoesWhenTheGridShowsOtherRows)
{
    PatternOf(0)->SetKey(MakeKey(16, 1.5f));
    struct Change
    {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a wheel notch", [this] { Mouse(Input::MouseEventWheel, 0, 200, 100, -120); }},
        {"the resolution", [this] { tracker->SetResolution(4); }},
        {"the resolution back", [this] { tracker->SetResolution(16); }},
    };
    for (const Change& change : changes)
    {
        // Typed at the grid's second cell of track 1, whatever row it shows.
        Edit(1, 2, "abc");
        ASSERT_EQ(Studio::TrackerCell::StatusInvalid, tracker->GetCell(1, 2)->GetStatus()) << change.what;
        change.apply();
        Frame();
        for (int r = 0; r < tracker->GetVisibleRows(); ++r)
            for (int c = 0; c < tracker->GetVisibleColumns(); ++c)
            {
                Studio::TrackerCell* cell = tracker->GetCell(c, r);
                if (cell->IsVisible() && !cell->HasKey())
                {
                    EXPECT_STREQ("", cell->GetTextBox()->GetText().GetCString())
                        << change.what << " cell " << c << ", " << r;
                }
            }
        EXPECT_EQ(0, PatternOf(1)->GetKeyCount()) << change.what;
        EXPECT_EQ(1, PatternOf(0)->GetKeyCount()) << change.what;
    }
    // The key still shows where its row is.
    tracker->GetVerticalScrollBar()->SetScrollPosition(0);
    Frame();
    EXPECT_STREQ("1.5", tracker->GetCell(0, 1)->GetTextBox()->GetText().GetCString());

    // Text typed but not yet told stays through the refresh of a move in the same frame, and is judged then.
    tracker->FocusCell(2, 5);
    Frame();
    Key('7', Input::KeyEventCharacter);
    Press(Input::KeyArrowDown);
    Frame();
    Studio::Key key;
    ASSERT_TRUE(PatternOf(2)->GetKeyAt(5 * 16, key));
    EXPECT_EQ(7.0f, key.rightValue);
}

TEST_F(TrackerTest, AnEmptyBlockLeavesTheFocusAndClosingReleasesTheBlock)
{
    tracker->SetBlock(nullptr);
    EXPECT_EQ(String("Tracker"), tracker->GetTitle());
    tracker->FocusCell(1, 1);
    EXPECT_EQ(Math::Vector2t<int>(-1, -1), Focused());
    tracker->SetBlock(block);
    int references = block->GetReferenceCount();
    tracker->Close();
    EXPECT_EQ(references - 1, block->GetReferenceCount());
}

// The play line stands on the rows' edge the play position lies beyond, however far along the timeline:
// one row a qtick, the position or the block two billion qticks away.
TEST_F(TrackerTest, ThePlayLineFarFromTheBlockStandsOnTheEdgeTowardsIt)
{
    tracker->SetResolution(1);
    struct Case
    {
        const char* what;
        int start;
        double play;
        bool atTheBottom;
    };
    const Case cases[] = {
        {"the play position near the last qtick", 128, INT_MAX - 300.0, true},
        {"the block near the last qtick", INT_MAX - 64, 0.0, false},
    };
    for (const Case& c : cases)
        for (bool playing : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (playing ? ", playing" : ", paused"));
            block->start = c.start;
            qticks = c.play;
            paused = !playing;
            Frame();
            const int top = tracker->GetCellTable()->GetPosition().y;
            const int y = tracker->GetPlayLine()->GetPosition().y - top;
            if (c.atTheBottom)
                EXPECT_LT(0, y);
            else
                EXPECT_EQ(0, y);
            EXPECT_GE(tracker->GetCellTable()->GetSize().y, y);
        }
}

} // namespace
