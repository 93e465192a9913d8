// Real X input (XTest) in a real window under xvfb-run, through the engine's window procedure into the
// input context: keys with their characters, buttons, the wheel, a drag out of the window, the close.
#include "korvan/input/Key.h"
#include "korvan/platform/WindowProc.h"
#include "tests/compat/win32/XTestInput.h"
#include "tests/korvan/platform/EngineWindowFixture.h"

#include <chrono>
#include <thread>

namespace
{
using namespace Korvan::Input;
using testing_engine_window::Pairs;
// Sends input to an engine window through the X server and compares the events that come out at
// the engine's end. A test injects input through x and then calls Settle, which pumps messages and
// appends the new events to keys and mice. Both lists grow until they are cleared, so a test that
// first places the pointer clears mice before the part it checks. The close test uses neither list
// and waits for ClosedWindow to change.
typedef std::vector<std::pair<int, int>> KeyList;

class WindowXvfbTest : public testing_engine_window::EngineWindowTest
{
protected:
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        // Away from the screen's corner, so that the pointer can leave the window to the left and top.
        ASSERT_TRUE(window->SetPosition(200, 150));
        ASSERT_TRUE(x.Attach(handle));
        // Messages are pumped during the wait, so the window can keep answering while it is being
        // shown.
        ASSERT_TRUE(x.WaitUntilViewable([] { testing_window::Pump(); }));
        MoveTo(160, 100);
        x.Focus();
        // Collects the events caused by the set-up itself, so that the two clears below really
        // leave the test with empty lists.
        Settle();
        keys.clear();
        mice.clear();
    }

    // Pumps as the device's present does until the X server's input has arrived and nothing more comes,
    // collecting what the window procedure posted.
    void Settle()
    {
        x.Sync();
        // Ends after ten silent rounds in a row, at least 50 ms, and an event in the ninth starts
        // the count again. The limit of 300 rounds stops a stream that never falls silent.
        for (int quiet = 0, i = 0; quiet < 10 && i < 300; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            testing_window::Pump();
            // This relies on Keys and Mice giving out only what is new since the last call;
            // repeated events would be stored twice and keep quiet at 0.
            const auto newKeys = Keys();
            const auto newMice = Mice();
            keys.insert(keys.end(), newKeys.begin(), newKeys.end());
            mice.insert(mice.end(), newMice.begin(), newMice.end());
            quiet = newKeys.empty() && newMice.empty() ? quiet + 1 : 0;
        }
    }

    void MoveTo(int clientX, int clientY) { x.MoveTo(clientX, clientY); }
    void Key(KeySym symbol, bool down) { x.Key(symbol, down); }
    void Tap(KeySym symbol) { x.Tap(symbol); }
    void Click(unsigned button) { x.Click(button); }

    // The mouse events other than moves.
    std::vector<MouseEvent> Presses() const
    {
        std::vector<MouseEvent> rest;
        for (const MouseEvent& event : mice)
            if (event.kind != MouseEventMove)
                rest.push_back(event);
        return rest;
    }

    testing_xinput::XTestInput x;
    std::vector<KeyEvent> keys;
    std::vector<MouseEvent> mice;
};

TEST_F(WindowXvfbTest, TypedKeysArriveWithTheirCharacters)
{
    Tap(XK_a);
    Tap(XK_Escape);
    Key(XK_Shift_L, true);
    Tap(XK_b);
    Key(XK_Shift_L, false);
    Tap(XK_F7);
    Settle();
    // Each pair is a key code and an event kind. The code of a letter is its capital, so a gives
    // 65 but the character 97, while b under Shift gives 66 for both. Escape has a character, 27;
    // Shift and F7 have none.
    EXPECT_EQ(Pairs(keys), (KeyList{{65, KeyEventDown},
                                    {97, KeyEventCharacter},
                                    {65, KeyEventUp},
                                    {KeyEscape, KeyEventDown},
                                    {27, KeyEventCharacter},
                                    {KeyEscape, KeyEventUp},
                                    {KeyShift, KeyEventDown},
                                    {66, KeyEventDown},
                                    {66, KeyEventCharacter},
                                    {66, KeyEventUp},
                                    {KeyShift, KeyEventUp},
                                    {KeyF7, KeyEventDown},
                                    {KeyF7, KeyEventUp}}));
}

TEST_F(WindowXvfbTest, ButtonsAndWheelCarryClientCoordinates)
{
    MoveTo(30, 40);
    Settle();
    mice.clear();
    // X numbers the left button 1 and the right 3, and reports the wheel as buttons 4 and 5. Three
    // real buttons give a press and a release each and the two wheel clicks one event each, hence
    // eight.
    Click(1);
    Click(3);
    Click(9);
    Click(4);
    Click(5);
    Settle();
    const auto presses = Presses();
    ASSERT_EQ(presses.size(), 8u);
    const int expected[][3] = {
        {MouseButtonLeft, MouseEventDown, 0},
        {MouseButtonLeft, MouseEventUp, 0},
        {MouseButtonRight, MouseEventDown, 0},
        {MouseButtonRight, MouseEventUp, 0},
        {MouseButtonX2, MouseEventDown, 0},
        {MouseButtonX2, MouseEventUp, 0},
        {0, MouseEventWheel, 120},
        {0, MouseEventWheel, -120},
    };
    for (size_t i = 0; i < presses.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(presses[i].buttons, expected[i][0]);
        EXPECT_EQ((int)presses[i].kind, expected[i][1]);
        EXPECT_EQ(presses[i].wheel, expected[i][2]);
        // Win32 delivers wheel messages in screen coordinates, so the last two rows hold only if
        // the engine converts them to the client area.
        EXPECT_EQ(presses[i].x, 30);
        EXPECT_EQ(presses[i].y, 40);
    }
}

TEST_F(WindowXvfbTest, DragOutOfTheTopLeftGivesNegativeCoordinates)
{
    MoveTo(10, 10);
    Settle();
    mice.clear();
    x.Button(1, true);
    // The press must have reached the server before the pointer leaves the window, or the drag
    // would not start inside it.
    x.Sync();
    MoveTo(-20, -15);
    Settle();
    x.Button(1, false);
    Settle();
    ASSERT_GE(mice.size(), 3u);
    EXPECT_EQ(mice[0].kind, MouseEventDown);
    // There may be several moves on the way, so the one just before the release is taken. Its
    // coordinates must be read as signed 16-bit values: -20 read as unsigned would be 65516.
    const MouseEvent& drag = mice[mice.size() - 2];
    EXPECT_EQ(drag.kind, MouseEventMove);
    EXPECT_EQ(drag.buttons, MouseButtonLeft);
    EXPECT_EQ(drag.x, -20);
    EXPECT_EQ(drag.y, -15);
    EXPECT_EQ(mice.back().kind, MouseEventUp);
    EXPECT_EQ(mice.back().x, -20);
}

TEST_F(WindowXvfbTest, CloseRequestIsRecordedForThePresent)
{
    Korvan::ClosedWindow = nullptr;
    x.RequestClose();
    // The deadline turns a close that never arrives into a failed comparison instead of an endless
    // loop.
    for (testing_xinput::Deadline deadline; !deadline.Passed() && Korvan::ClosedWindow == nullptr;)
    {
        testing_window::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(Korvan::ClosedWindow, handle);
    EXPECT_FALSE(IsWindow(handle));
    // The variable outlives this test, so the stale handle is cleared for whatever runs next.
    Korvan::ClosedWindow = nullptr;
}
} // namespace
