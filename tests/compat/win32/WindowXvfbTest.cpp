// Real X input in a real window (under xvfb-run): keys, characters, modifiers, mouse buttons, the
// wheel and the close request arrive as the messages Windows sends for the same input.
#include "tests/compat/win32/WindowFixture.h"
#include "tests/compat/win32/XTestInput.h"

#include <chrono>
#include <thread>

namespace
{
using testing_window::InputLog;
using testing_window::Received;

// Input makes a round trip: x sends it to the X server over its own connection, SDL receives it on
// another, and Pump turns it into messages that the fixture logs. Nothing arrives at once, so a
// test sends its input, calls Settle and only then reads the log.
class WindowXvfbTest : public testing_window::WindowTest
{
protected:
    void SetUp() override
    {
        // The base fixture and the window come first, since Attach asks SDL for the X window
        // behind the handle.
        WindowTest::SetUp();
        window = MakeWindow();
        ASSERT_TRUE(x.Attach(window));
        // Wait until the window is mapped, then put the pointer and the keyboard focus on it.
        ASSERT_TRUE(x.WaitUntilViewable([] { testing_window::Pump(); }));
        // The middle of the 320 by 200 client area, so that clicks and wheel turns land inside the
        // window.
        MoveTo(160, 100);
        x.Focus();
        Settle();
        // Mapping, focus and the pointer's move have left messages of their own; the tests count
        // from an empty log.
        testing_window::Log().clear();
    }

    // Pumps until the X server's input has arrived and nothing more comes.
    void Settle()
    {
        // Sync also flushes the key and button events, which XTestInput leaves in Xlib's buffer.
        // It covers the server's side only: SDL may not have read the results yet, hence the loop.
        x.Sync();
        size_t seen = InputLog().size();
        // Ends after ten rounds of 5 ms in a row without a new message, so at least 50 ms of
        // quiet. One message in the ninth round sets the count back to 0. The limit of 300 rounds
        // ends the wait without a failure, and the checks that follow have to notice what is
        // absent.
        for (int quiet = 0, i = 0; quiet < 10 && i < 300; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            testing_window::Pump();
            const size_t now = InputLog().size();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
        }
    }

    void MoveTo(int clientX, int clientY) { x.MoveTo(clientX, clientY); }
    void Key(KeySym symbol, bool down) { x.Key(symbol, down); }
    void Tap(KeySym symbol) { x.Tap(symbol); }

    // The key and character messages only.
    static std::vector<Received> Keys()
    {
        // The range runs from WM_KEYDOWN to WM_SYSCHAR and so takes in key up, the characters and
        // the system key messages, in the order they came.
        std::vector<Received> keys;
        for (const Received& r : InputLog())
            if (r.message >= WM_KEYDOWN && r.message <= WM_SYSCHAR)
                keys.push_back(r);
        return keys;
    }

    static std::vector<Received> Without(UINT message)
    {
        // Used to leave out WM_MOUSEMOVE, whose number is not fixed, before a test counts the
        // messages that matter.
        std::vector<Received> rest;
        for (const Received& r : InputLog())
            if (r.message != message)
                rest.push_back(r);
        return rest;
    }

    static void ExpectKeys(const std::vector<std::pair<UINT, WPARAM>>& expected)
    {
        // The size check guards the indexing below. Being in a helper, it ends only this function
        // on failure and the calling test runs on.
        const auto keys = Keys();
        ASSERT_EQ(keys.size(), expected.size());
        for (size_t i = 0; i < keys.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(keys[i].message, expected[i].first);
            EXPECT_EQ(keys[i].wParam, expected[i].second);
        }
    }

    // Opened by Attach in SetUp and closed by its destructor, so each test has a fresh connection.
    testing_xinput::XTestInput x;
    HWND window = nullptr;
};

TEST_F(WindowXvfbTest, LetterGivesKeyDownCharacterKeyUp)
{
    Tap(XK_a);
    Settle();
    // The key messages carry the virtual key, 0x41 for the A key whatever the case; the character
    // message carries the letter itself, 97 for a small a.
    ExpectKeys({{WM_KEYDOWN, 0x41}, {WM_CHAR, 97}, {WM_KEYUP, 0x41}});
    const auto keys = Keys();
    // Checked again because a failure inside ExpectKeys does not stop this test, and the lines
    // below index the list.
    ASSERT_EQ(keys.size(), 3u);
    // The low word is the repeat count, 1, and the next byte the scan code, 0x1E. On release the
    // top two bits are set as well, for a key that was down and is now going up, which makes
    // 0xC01E0001.
    EXPECT_EQ((DWORD)keys[0].lParam, 0x001E0001u);
    EXPECT_EQ((DWORD)keys[2].lParam, 0xC01E0001u);
}

TEST_F(WindowXvfbTest, EscapeAndEditingKeysMakeTheirCharacters)
{
    Tap(XK_Escape);
    Tap(XK_BackSpace);
    Tap(XK_Return);
    Tap(XK_Tab);
    Settle();
    // Each character comes between its key's down and up messages. The four taps are sent without
    // a pause, so their order is tested too.
    ExpectKeys({{WM_KEYDOWN, VK_ESCAPE},
                {WM_CHAR, 27},
                {WM_KEYUP, VK_ESCAPE},
                {WM_KEYDOWN, VK_BACK},
                {WM_CHAR, 8},
                {WM_KEYUP, VK_BACK},
                {WM_KEYDOWN, VK_RETURN},
                {WM_CHAR, 13},
                {WM_KEYUP, VK_RETURN},
                {WM_KEYDOWN, VK_TAB},
                {WM_CHAR, 9},
                {WM_KEYUP, VK_TAB}});
}

TEST_F(WindowXvfbTest, ShiftAndControlAreGenericModifierKeys)
{
    Key(XK_Shift_L, true);
    Tap(XK_a);
    Key(XK_Shift_L, false);
    Key(XK_Control_R, true);
    Tap(XK_c);
    Key(XK_Control_R, false);
    Settle();
    // Left Shift and right Control arrive as VK_SHIFT and VK_CONTROL, with no left or right code.
    // Shift turns the character into 65, a capital A, and Control turns C into 3, its place in the
    // alphabet.
    ExpectKeys({{WM_KEYDOWN, VK_SHIFT},
                {WM_KEYDOWN, 0x41},
                {WM_CHAR, 65},
                {WM_KEYUP, 0x41},
                {WM_KEYUP, VK_SHIFT},
                {WM_KEYDOWN, VK_CONTROL},
                {WM_KEYDOWN, 0x43},
                {WM_CHAR, 3},
                {WM_KEYUP, 0x43},
                {WM_KEYUP, VK_CONTROL}});
}

TEST_F(WindowXvfbTest, AltAndF10AreSystemKeys)
{
    Key(XK_Alt_L, true);
    Tap(XK_x);
    // Alt is released before F10 is tapped, so F10 has to become a system key by itself. It makes
    // no character, while X under Alt makes a WM_SYSCHAR.
    Key(XK_Alt_L, false);
    Tap(XK_F10);
    Settle();
    ExpectKeys({{WM_SYSKEYDOWN, VK_MENU},
                {WM_SYSKEYDOWN, 0x58},
                {WM_SYSCHAR, 120},
                {WM_SYSKEYUP, 0x58},
                {WM_SYSKEYUP, VK_MENU},
                {WM_SYSKEYDOWN, VK_F10},
                {WM_SYSKEYUP, VK_F10}});
}

TEST_F(WindowXvfbTest, MouseButtonsIncludingXButtons)
{
    MoveTo(30, 40);
    Settle();
    testing_window::Log().clear();
    struct Case
    {
        unsigned button;
        UINT down;
        UINT up;
        // The whole wParam expected on press: the held button's flag in the low word and, for the
        // side buttons, which of the two it is in the high word.
        WPARAM held;
    };
    const Case cases[] = {
        {1, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
        {2, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON},
        {3, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON},
        {8, WM_XBUTTONDOWN, WM_XBUTTONUP, MAKEWPARAM(MK_XBUTTON1, XBUTTON1)},
        {9, WM_XBUTTONDOWN, WM_XBUTTONUP, MAKEWPARAM(MK_XBUTTON2, XBUTTON2)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        testing_window::Log().clear();
        x.Click(c.button);
        Settle();
        const auto log = Without(WM_MOUSEMOVE);
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].message, c.down);
        EXPECT_EQ(log[0].wParam, c.held);
        EXPECT_EQ(GET_X_LPARAM(log[0].lParam), 30);
        EXPECT_EQ(GET_Y_LPARAM(log[0].lParam), 40);
        EXPECT_EQ(log[1].message, c.up);
        // On release the button no longer counts as held, so the low word is 0. Only that half is
        // compared, because the high word still names the side button.
        EXPECT_EQ(LOWORD(log[1].wParam), 0u);
    }
}

TEST_F(WindowXvfbTest, WheelNotchesAre120WithScreenCoordinates)
{
    MoveTo(50, 60);
    Settle();
    testing_window::Log().clear();
    for (unsigned button : {4u, 5u})
    {
        x.Click(button);
    }
    Settle();
    const auto log = Without(WM_MOUSEMOVE);
    ASSERT_EQ(log.size(), 2u);
    // Wheel messages give screen coordinates where button messages give client ones. For a window
    // at 0, 0 with the 3 and 26 frame, 50, 60 becomes 53, 86.
    POINT screen = {50, 60};
    ClientToScreen(window, &screen);
    EXPECT_EQ(log[0].message, WM_MOUSEWHEEL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(log[0].wParam), 120);
    EXPECT_EQ(GET_X_LPARAM(log[0].lParam), screen.x);
    EXPECT_EQ(GET_Y_LPARAM(log[0].lParam), screen.y);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(log[1].wParam), -120);
}

TEST_F(WindowXvfbTest, CloseRequestSendsCloseThenDestroys)
{
    x.RequestClose();
    // Waits for the window to go, not for a quiet log, and the deadline keeps a request that is
    // never answered from hanging the test.
    for (testing_xinput::Deadline deadline; !deadline.Passed() && IsWindow(window);)
    {
        testing_window::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(IsWindow(window));
    const auto& log = testing_window::Log();
    // Keeps size() - 2 from wrapping round. Only the last two messages are compared, as others may
    // come before them.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].message, WM_CLOSE);
    EXPECT_EQ(log.back().message, WM_DESTROY);
    // Handling WM_CLOSE has already destroyed the window, so a second call finds a dead handle.
    EXPECT_FALSE(DestroyWindow(window));
}
} // namespace
