// The text box's key table through the root (the box at the end of the focus path), with one notification
// per change at the next update, the caret and selection quads, and SetText under a running selection.
#include "korvan2utils/gui/TextBox.h"
#include "korvan/input/Key.h"
#include "tests/korvan2utils/gui/RecordingHost.h"

#include <functional>

using namespace GuiTesting;
using namespace Korvan::Input;

namespace
{

// Counts the notifications and keys that reach the text box's parent.
class Owner : public GUI::Widget
{
public:
    explicit Owner(Draw2D::Blitter* blitter) : GUI::Widget(blitter) {}
    // Any code but 0 adds 100, so an unexpected notification fails the comparisons with 0 and 1
    // instead of passing for a change.
    void OnNotify(GUI::Widget*, int code, GUI::Widget*) override { notes += code == 0 ? 1 : 100; }
    // Only keys that come up from a descendant count, not those sent by this widget itself.
    void OnKey(GUI::Widget* sender, int, int) override { keysFromBox += sender != this ? 1 : 0; }
    int notes = 0;
    int keysFromBox = 0;
};

class TextBoxTest : public RecordingHost
{
public:
    void SetUp() override
    {
        RecordingHost::SetUp();
        owner = Attach(new Owner(blitter), 0, 0);
        box = new GUI::TextBox(blitter);
        box->SetPosition(10, 20);
        box->SetColor(Rgba(0, 0, 0, 255));
        owner->AddChild(box);
        box->Focus();
        // Lets anything still pending from the setup arrive before the count is cleared, so tests
        // start from 0.
        Frame();
        owner->notes = 0;
    }
    void Type(const char* s)
    {
        // Where char is signed, a character above 127 would otherwise arrive as a negative code.
        for (; *s; ++s)
            Key(static_cast<unsigned char>(*s), KeyEventCharacter);
    }
    // Sends only the down event, so Shift stays held for the following keys until Release.
    void Press(int key) { Key(key, KeyEventDown); }
    void Release(int key) { Key(key, KeyEventUp); }

    Owner* owner = nullptr;
    GUI::TextBox* box = nullptr;
};

TEST_F(TextBoxTest, KeyTable)
{
    struct Case
    {
        const char* name;
        const char* start;
        std::function<void(TextBoxTest*)> keys;
        const char* text;
        int caret;
    };
    const Case cases[] = {
        {"typing replaces the whole text after BeginEdit", "12.5",
         [](TextBoxTest* t)
         {
             t->box->BeginEdit();
             t->Type("3");
         },
         "3", 1},
        {"overwrite replaces at the caret and appends at the end", "abc",
         [](TextBoxTest* t)
         {
             // Insert switches overwriting on: "x" takes the place of "a", and at the end "y" has
             // nothing to replace and is appended. The last Insert switches it off again, because
             // the following cases use the same box.
             t->Press(KeyInsert);
             t->Press(KeyHome);
             t->Type("x");
             t->Press(KeyEnd);
             t->Type("y");
             t->Press(KeyInsert);
         },
         "xbcy", 4},
        {"Shift+Left twice selects, Left without Shift ends it at its start", "abcd",
         [](TextBoxTest* t)
         {
             // The caret goes from 4 to 2 and selects "cd". The plain Left then only ends the
             // selection at 2; a normal step would have reached 1.
             t->Press(KeyShift);
             t->Press(KeyArrowLeft);
             t->Press(KeyArrowLeft);
             t->Release(KeyShift);
             t->Press(KeyArrowLeft);
         },
         "abcd", 2},
        {"Backspace deletes the selection", "abcd",
         [](TextBoxTest* t)
         {
             t->Press(KeyShift);
             t->Press(KeyArrowLeft);
             t->Press(KeyArrowLeft);
             t->Release(KeyShift);
             t->Press(KeyBackspace);
         },
         "ab", 2},
        {"Right without Shift ends a selection at its far end", "abcd",
         [](TextBoxTest* t)
         {
             // Shift+Right selects "a", and the plain Right stops at 1 instead of moving on to 2.
             // The typed "-" makes that position visible in the text.
             t->Press(KeyHome);
             t->Press(KeyShift);
             t->Press(KeyArrowRight);
             t->Release(KeyShift);
             t->Press(KeyArrowRight);
             t->Type("-");
         },
         "a-bcd", 2},
        {"Backspace at 0 and Delete at the end change nothing", "ab",
         [](TextBoxTest* t)
         {
             t->Press(KeyDelete);
             t->Press(KeyHome);
             t->Press(KeyBackspace);
         },
         "ab", 0},
        {"Delete and Backspace without a selection", "abcd",
         [](TextBoxTest* t)
         {
             // Delete at 0 leaves "bcd", and Backspace from 3 leaves "bc" with the caret at 2.
             t->Press(KeyHome);
             t->Press(KeyDelete);
             t->Press(KeyEnd);
             t->Press(KeyBackspace);
         },
         "bc", 2},
        {"codes 10 and 300 are ignored, 200 is typed", "",
         [](TextBoxTest* t)
         {
             // A character has to fit one byte: 300 does not, 10 is a control code, and 200 is the
             // byte C8 expected below.
             t->Key(10, KeyEventCharacter);
             t->Key(300, KeyEventCharacter);
             t->Key(200, KeyEventCharacter);
         },
         "\xc8", 1},
    };
    for (const Case& c : cases)
    {
        // Through the empty text, so that the caret goes to the end even of an equal text.
        box->SetText("");
        box->SetText(c.start);
        box->EndEdit();
        // Uses up the notification of the two SetText calls, so that only the case's own keys are
        // counted.
        Frame();
        owner->notes = 0;
        c.keys(this);
        EXPECT_STREQ(c.text, box->GetText().GetCString()) << c.name;
        EXPECT_EQ(c.caret, box->GetCaret()) << c.name;
        // Several edits before one update make a single notification: the overwrite case changes
        // the text twice and still expects 1.
        bool changed = String(c.text) != String(c.start);
        EXPECT_EQ(0, owner->notes) << "not before the update: " << c.name;
        Frame();
        EXPECT_EQ(changed ? 1 : 0, owner->notes) << c.name;
        Frame();
        EXPECT_EQ(changed ? 1 : 0, owner->notes) << "once: " << c.name;
    }
    EXPECT_GT(owner->keysFromBox, 0) << "every key goes on to the parent";
}

TEST_F(TextBoxTest, SetTextNotifiesOnceOnlyForAnotherText)
{
    // The box starts empty, so the first call is a change; the second sets an equal text and the
    // count stays at 1.
    box->SetText("abc");
    Frame();
    EXPECT_EQ(1, owner->notes);
    box->SetText("abc");
    Frame();
    EXPECT_EQ(1, owner->notes);
}

TEST_F(TextBoxTest, CaretAndSelectionStandAtTheAdvancesOfTheCharactersBefore)
{
    box->SetText("abcd");
    Press(KeyShift);
    Press(KeyArrowLeft);
    Release(KeyShift);
    Frame();
    // The selection bar, then (blinking) the caret, then the text.
    std::vector<Draw2D::Quad> drawn = blitter->Drawn();
    // One bar and four glyphs are certain; the caret blinks, so it may add a quad and the text is
    // looked up from the back.
    ASSERT_GE(drawn.size(), 5u);
    const Draw2D::Quad& bar = drawn[0];
    // The box stands at x 10, and the three characters before the selected "d" advance 5 pixels
    // each.
    EXPECT_EQ(10 + 15, bar.x);
    EXPECT_EQ(5, bar.width);
    EXPECT_EQ(10, bar.height) << "as high as the '|' glyph";
    // Index 0 is the blitter's null bitmap: the bar is plain colour.
    EXPECT_EQ(0, bar.bitmap);
    EXPECT_EQ(204, bar.color.x);
    const Draw2D::Quad& text = drawn.back();
    // The last quad is the glyph of "d", which starts where the selection does.
    EXPECT_EQ(10 + 15, text.x);
}

TEST_F(TextBoxTest, SetTextUnderARunningSelectionKeepsItsAnchorInsideTheText)
{
    box->SetText("abcdefgh");
    // Shift goes down and up with the caret at 8, a position that the two-character text set next
    // no longer has.
    Press(KeyShift);
    Release(KeyShift);
    box->SetText("ab");
    EXPECT_FALSE(box->HasSelection());
    // From the end of "ab", Shift+Left must select just "b", so Delete leaves "a". An anchor left
    // at 8 would reach past the text.
    Press(KeyShift);
    Press(KeyArrowLeft);
    Release(KeyShift);
    Press(KeyDelete);
    EXPECT_EQ(String("a"), box->GetText());
    EXPECT_EQ(1, box->GetLength());
    Frame();
}

} // namespace
