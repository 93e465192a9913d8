// The message queue on injected SDL events: key messages with their virtual keys and lParam bits,
// characters from TranslateMessage, system keys, mouse messages, the wheel, close and quit.
#include "tests/compat/win32/WindowFixture.h"

#include <csignal>
#include <string>

namespace
{
using testing_window::InputLog;
using testing_window::Pump;
using testing_window::Received;

// Checks how SDL input turns into Win32 messages. A test queues SDL events with the Push helpers,
// lets Pump run the message loop, then compares what was recorded, read through InputLog or the
// raw Log. Pump(false) leaves out the TranslateMessage step, so no character messages appear, and
// Pump returns false once it meets a quit. The log is shared and keeps growing across calls of
// Pump, so a test that checks several cases clears it before each one. The peek and
// destroyed-window tests skip Pump and call PeekMessageA directly.
class MessageTest : public testing_window::WindowTest
{
protected:
    // The order matters: the base fixture comes first, then the window, then a Pump that drains
    // whatever creating it left in the queue. Clearing the log last lets tests count entries from
    // zero, which the close test needs because it reads the unfiltered log.
    void SetUp() override
    {
        WindowTest::SetUp();
        window = MakeWindow();
        Pump();
        testing_window::Log().clear();
    }

    // Presses and releases one key with the given modifiers held.
    void Type(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers)
    {
        PushKey(window, true, scancode, keycode, modifiers);
        PushKey(window, false, scancode, keycode, modifiers);
    }

    // The messages as text, "WM_KEYDOWN 41" style with hexadecimal key codes and decimal characters.
    static std::string Describe(const std::vector<Received>& log)
    {
        // One entry per message, each ended by a semicolon, so a whole sequence compares as a
        // single string and a failure prints all of it. Typing a plain A gives "down 41;char 97;up
        // 41;".
        std::string text;
        for (const Received& r : log)
        {
            // The longest possible entry, "syschar " with a ten-digit number and the semicolon, is
            // 19 characters, well within the buffer. The casts below narrow wParam, which is
            // pointer-sized, to match the %x and %u formats.
            char line[64];
            switch (r.message)
            {
            case WM_KEYDOWN:
                std::snprintf(line, sizeof line, "down %x;", (unsigned)r.wParam);
                break;
            case WM_KEYUP:
                std::snprintf(line, sizeof line, "up %x;", (unsigned)r.wParam);
                break;
            case WM_SYSKEYDOWN:
                std::snprintf(line, sizeof line, "sysdown %x;", (unsigned)r.wParam);
                break;
            case WM_SYSKEYUP:
                std::snprintf(line, sizeof line, "sysup %x;", (unsigned)r.wParam);
                break;
            case WM_CHAR:
                std::snprintf(line, sizeof line, "char %u;", (unsigned)r.wParam);
                break;
            case WM_SYSCHAR:
                std::snprintf(line, sizeof line, "syschar %u;", (unsigned)r.wParam);
                break;
            default:
                // Other messages show just their hexadecimal number, without wParam: a mouse move
                // reads "msg 200;" and a quit "msg 12;".
                std::snprintf(line, sizeof line, "msg %x;", r.message);
                break;
            }
            text += line;
        }
        return text;
    }

    // Set anew for each test, since the test framework builds a fresh fixture object every time.
    // Some tests destroy the window themselves, so the handle can be stale by the end of a test.
    HWND window = nullptr;
};

TEST_F(MessageTest, TypingALetterGivesDownCharacterUp)
{
    Type(SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
    Pump();
    const auto log = InputLog();
    // A fatal assertion, because the indexing below would run past the end of a shorter log.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].message, WM_KEYDOWN);
    EXPECT_EQ(log[0].wParam, 0x41u);
    EXPECT_EQ(log[1].message, WM_CHAR);
    // The virtual key 0x41 is the same for both cases of the letter; the character is what tells
    // them apart, here 97 for a lower-case a.
    EXPECT_EQ(log[1].wParam, 97u);
    EXPECT_EQ(log[2].message, WM_KEYUP);
    EXPECT_EQ(log[2].wParam, 0x41u);
    for (const Received& r : log)
        EXPECT_EQ(r.window, window);
    // Repeat count 1 and the scan code; key up has the previous-state and transition bits.
    EXPECT_EQ((DWORD)log[0].lParam, 0x001E0001u);
    // The character message carries the lParam of the key press it came from, not one of its own.
    EXPECT_EQ((DWORD)log[1].lParam, 0x001E0001u);
    EXPECT_EQ((DWORD)log[2].lParam, 0xC01E0001u);
}

// Each row runs a full press and release. Caps lock and shift cancel out, giving 97 again. Control
// with a letter gives the letter's position in the alphabet, so C gives 3 and Z gives 26, while
// control with a digit gives no character. Left and right variants of shift, control and alt share
// one virtual key.
TEST_F(MessageTest, KeysGiveWindowsVirtualKeysAndCharacters)
{
    struct Case
    {
        const char* name;
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        Uint16 modifiers;
        const char* expected;
    };
    // The keypad depends on num lock: with it, 5 is its own key 65 and yields a character; without
    // it, 8 becomes the up arrow, 26, and yields none. Alt turns the messages into their system
    // forms, but control and alt together go back to the ordinary ones. A key without a mapping
    // expects an empty string, meaning no message at all.
    const Case cases[] = {
        {"shifted letter", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "down 41;char 65;up 41;"},
        {"caps lock", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS, "down 41;char 65;up 41;"},
        {"caps lock and shift", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS | KMOD_RSHIFT, "down 41;char 97;up 41;"},
        {"digit", SDL_SCANCODE_7, SDLK_7, KMOD_NONE, "down 37;char 55;up 37;"},
        {"shifted digit", SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, "down 31;char 33;up 31;"},
        {"punctuation", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_NONE, "down ba;char 59;up ba;"},
        {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, "down 8;char 8;up 8;"},
        {"tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, "down 9;char 9;up 9;"},
        {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, "down d;char 13;up d;"},
        {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, "down d;char 13;up d;"},
        {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, "down 1b;char 27;up 1b;"},
        {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, "down 20;char 32;up 20;"},
        {"control letter", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, "down 43;char 3;up 43;"},
        {"control z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, "down 5a;char 26;up 5a;"},
        {"control bracket", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL, "down db;char 27;up db;"},
        {"control digit", SDL_SCANCODE_5, SDLK_5, KMOD_LCTRL, "down 35;up 35;"},
        {"keypad with num lock", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM, "down 65;char 53;up 65;"},
        {"keypad without num lock", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, "down 26;up 26;"},
        {"keypad operator", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE, "down 6b;char 43;up 6b;"},
        {"function key", SDL_SCANCODE_F5, SDLK_F5, KMOD_NONE, "down 74;up 74;"},
        {"arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, "down 25;up 25;"},
        {"delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, "down 2e;up 2e;"},
        {"left shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE, "down 10;up 10;"},
        {"right shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_NONE, "down 10;up 10;"},
        {"left control", SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE, "down 11;up 11;"},
        {"right control", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_NONE, "down 11;up 11;"},
        {"caps lock key", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE, "down 14;up 14;"},
        {"layout letter", SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, "down 41;char 113;up 41;"},
        {"unknown key", SDL_SCANCODE_MUTE, SDLK_MUTE, KMOD_NONE, ""},
        {"alt", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE, "sysdown 12;sysup 12;"},
        {"right alt", SDL_SCANCODE_RALT, SDLK_RALT, KMOD_NONE, "sysdown 12;sysup 12;"},
        {"alt letter", SDL_SCANCODE_X, SDLK_x, KMOD_LALT, "sysdown 58;syschar 120;sysup 58;"},
        {"f10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, "sysdown 79;sysup 79;"},
        {"control alt letter", SDL_SCANCODE_X, SDLK_x, KMOD_LALT | KMOD_LCTRL, "down 58;up 58;"},
    };
    for (const Case& c : cases)
    {
        // Adds the row's name to any failure inside the loop, as the assertion's own line is the
        // same for all rows.
        SCOPED_TRACE(c.name);
        testing_window::Log().clear();
        Type(c.scancode, c.keycode, c.modifiers);
        Pump();
        EXPECT_EQ(Describe(InputLog()), c.expected);
    }
}

// Bits 16 to 23 hold the scan code, bit 24 marks an extended key and bit 29 says alt is held. For
// the up arrow, 0x01480001 is extended, scan code 48, count 1; its release adds the top two bits,
// giving 0xC1480001.
TEST_F(MessageTest, KeyMessageBitsFollowWindows)
{
    struct Case
    {
        const char* name;
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        Uint16 modifiers;
        DWORD down;
        DWORD up;
    };
    // Alt's own press has bit 29 set but its release does not, since alt is no longer down by
    // then. A letter typed with alt held keeps the bit in both. F10 is a system key without alt,
    // so the bit stays clear.
    const Case cases[] = {
        {"extended arrow", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, 0x01480001u, 0xC1480001u},
        {"right control", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_NONE, 0x011D0001u, 0xC11D0001u},
        {"alt itself", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE, 0x20380001u, 0xC0380001u},
        {"alt letter", SDL_SCANCODE_F, SDLK_f, KMOD_LALT, 0x20210001u, 0xE0210001u},
        {"f10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, 0x00440001u, 0xC0440001u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testing_window::Log().clear();
        Type(c.scancode, c.keycode, c.modifiers);
        // Without translation there are exactly two messages per row. Otherwise the alt letter
        // would add a system character between them and shift the indexes.
        Pump(false);
        const auto log = InputLog();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ((DWORD)log[0].lParam, c.down);
        EXPECT_EQ((DWORD)log[1].lParam, c.up);
    }
}

TEST_F(MessageTest, AutoRepeatRepeatsKeyDownWithThePreviousStateBit)
{
    PushKey(window, true, SDL_SCANCODE_B, SDLK_b, KMOD_NONE);
    // The last argument marks the press as an automatic repeat.
    PushKey(window, true, SDL_SCANCODE_B, SDLK_b, KMOD_NONE, true);
    PushKey(window, true, SDL_SCANCODE_B, SDLK_b, KMOD_NONE, true);
    PushKey(window, false, SDL_SCANCODE_B, SDLK_b, KMOD_NONE);
    Pump();
    const auto log = InputLog();
    EXPECT_EQ(Describe(log), "down 42;char 98;down 42;char 98;down 42;char 98;up 42;");
    ASSERT_EQ(log.size(), 7u);
    // Shifting by 30 leaves the transition bit and the previous-state bit. The first press gives
    // 0; the repeats give 1, meaning the key was already down and is not being released. Presses
    // sit at the even indexes because a character follows each one.
    EXPECT_EQ((DWORD)log[0].lParam >> 30, 0u);
    EXPECT_EQ((DWORD)log[2].lParam >> 30, 1u);
    EXPECT_EQ((DWORD)log[4].lParam >> 30, 1u);
}

TEST_F(MessageTest, CharactersComeOnlyFromTranslateMessage)
{
    Type(SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
    Pump(false);
    EXPECT_EQ(Describe(InputLog()), "down 41;up 41;");
    // The character is read before input that arrived after its key.
    testing_window::Log().clear();
    Type(SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
    // The motion is queued before the pump starts, yet the character must still come directly
    // after its key press, ahead of both the release and the motion.
    PushMotion(window, 1, 1, 0);
    Pump();
    EXPECT_EQ(Describe(InputLog()), "down 41;char 97;up 41;msg 200;");
}

TEST_F(MessageTest, ShiftHeldAcrossKeysShiftsTheCharacter)
{
    // A real keyboard reports the modifier in the later keys' state as well.
    PushKey(window, true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE);
    // The shift state is given with each event. The last B, pushed with no modifiers after the
    // shift is released, therefore goes back to character 98.
    PushKey(window, true, SDL_SCANCODE_B, SDLK_b, KMOD_LSHIFT);
    PushKey(window, false, SDL_SCANCODE_B, SDLK_b, KMOD_LSHIFT);
    PushKey(window, false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    PushKey(window, true, SDL_SCANCODE_B, SDLK_b, KMOD_NONE);
    Pump();
    EXPECT_EQ(Describe(InputLog()), "down 10;down 42;char 66;up 42;up 10;down 42;char 98;");
}

TEST_F(MessageTest, MouseMessagesCarryClientCoordinatesAndButtonFlags)
{
    // The button mask travels with the motion event itself, so no button press has to be queued
    // first.
    PushMotion(window, 10, 20, SDL_BUTTON_LMASK | SDL_BUTTON_MMASK);
    PushMotion(window, -5, -7, 0);
    PushMotion(window, 40000, 3, 0);
    Pump();
    const auto log = InputLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(log[0].wParam, MK_LBUTTON | MK_MBUTTON);
    EXPECT_EQ(GET_X_LPARAM(log[0].lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(log[0].lParam), 20);
    EXPECT_EQ(log[1].wParam, 0u);
    // Each coordinate is a 16-bit half of lParam. GET_X_LPARAM reads it as signed, which brings
    // back positions left of or above the client area, such as -5.
    EXPECT_EQ(GET_X_LPARAM(log[1].lParam), -5);
    EXPECT_EQ(GET_Y_LPARAM(log[1].lParam), -7);
    // 40000 does not fit a signed 16-bit value and would read as -25536 through GET_X_LPARAM, so
    // the raw low word is compared instead.
    EXPECT_EQ(LOWORD(log[2].lParam), 40000);
}

TEST_F(MessageTest, ButtonsGiveTheirMessagesAndFlags)
{
    struct Case
    {
        Uint8 button;
        UINT down;
        UINT up;
        // The whole wParam of the press: held-button flags in the low word and, for the X buttons,
        // which one it was in the high word. The high word is zero for the other three.
        WPARAM downFlags;
    };
    const Case cases[] = {
        {SDL_BUTTON_LEFT, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
        {SDL_BUTTON_RIGHT, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON},
        {SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON},
        {SDL_BUTTON_X1, WM_XBUTTONDOWN, WM_XBUTTONUP, MAKEWPARAM(MK_XBUTTON1, XBUTTON1)},
        {SDL_BUTTON_X2, WM_XBUTTONDOWN, WM_XBUTTONUP, MAKEWPARAM(MK_XBUTTON2, XBUTTON2)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        testing_window::Log().clear();
        // Press and release use different positions, so a release that reused the coordinates of
        // the press would be noticed.
        PushButton(window, true, c.button, 12, 34);
        PushButton(window, false, c.button, 13, 35);
        Pump();
        const auto log = InputLog();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].message, c.down);
        EXPECT_EQ(log[0].wParam, c.downFlags);
        EXPECT_EQ(GET_X_LPARAM(log[0].lParam), 12);
        EXPECT_EQ(GET_Y_LPARAM(log[0].lParam), 34);
        EXPECT_EQ(log[1].message, c.up);
        // After the release the button is no longer held; the X messages still name their button.
        EXPECT_EQ(LOWORD(log[1].wParam), 0u);
        EXPECT_EQ(HIWORD(log[1].wParam), HIWORD(c.downFlags));
        EXPECT_EQ(GET_X_LPARAM(log[1].lParam), 13);
    }
}

// PushButton takes no flags or modifiers, so the flags expected here must come from the earlier
// events: control from its key press, and the buttons from their own presses and releases.
TEST_F(MessageTest, HeldButtonsAndModifiersShowInLaterMessages)
{
    PushKey(window, true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE);
    PushButton(window, true, SDL_BUTTON_LEFT, 1, 1);
    PushButton(window, true, SDL_BUTTON_RIGHT, 1, 1);
    PushButton(window, false, SDL_BUTTON_LEFT, 1, 1);
    Pump();
    const auto log = InputLog();
    ASSERT_EQ(log.size(), 4u);
    // Index 0 is the control key press. A button's own press already includes its flag, and its
    // release no longer does, which is why the last entry keeps just the right button and control.
    EXPECT_EQ(log[1].wParam, MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(log[2].wParam, MK_LBUTTON | MK_RBUTTON | MK_CONTROL);
    EXPECT_EQ(log[3].wParam, MK_RBUTTON | MK_CONTROL);

    PushButton(window, false, SDL_BUTTON_RIGHT, 1, 1);
    PushKey(window, false, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
    PushMotion(window, 1, 1, 0);
    Pump();
    // The log was not cleared in between, so the motion is its last entry. Its wParam is zero once
    // both buttons and control have been released.
    EXPECT_EQ(InputLog().back().wParam, 0u);
}

TEST_F(MessageTest, DoubleClicksOnlyForClassesThatAskForThem)
{
    // The argument asks for a window whose class wants double clicks; the fixture's own window
    // does not.
    HWND doubleClicks = MakeWindow(true);
    for (HWND target : {window, doubleClicks})
    {
        testing_window::Log().clear();
        PushButton(target, true, SDL_BUTTON_LEFT, 1, 1, 1);
        PushButton(target, false, SDL_BUTTON_LEFT, 1, 1, 1);
        // The last argument is the click count. A count of 2 makes a double-click message just for
        // the window that asked; the other one gets a second ordinary press. The releases are the
        // same for both.
        PushButton(target, true, SDL_BUTTON_LEFT, 1, 1, 2);
        PushButton(target, false, SDL_BUTTON_LEFT, 1, 1, 2);
        PushButton(target, true, SDL_BUTTON_RIGHT, 1, 1, 2);
        PushButton(target, false, SDL_BUTTON_RIGHT, 1, 1, 2);
        Pump();
        const auto log = InputLog();
        ASSERT_EQ(log.size(), 6u);
        const bool asks = target == doubleClicks;
        EXPECT_EQ(log[0].message, WM_LBUTTONDOWN);
        EXPECT_EQ(log[2].message, asks ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN);
        EXPECT_EQ(log[3].message, WM_LBUTTONUP);
        EXPECT_EQ(log[4].message, asks ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN);
    }
}

TEST_F(MessageTest, WheelStepsOf120WithScreenCoordinates)
{
    PushWheel(window, 1, 10, 20);
    PushWheel(window, -2, 0, 0);
    // A flipped wheel reports its direction reversed, so one step up must come out as -120.
    PushWheel(window, 1, 0, 0, SDL_MOUSEWHEEL_FLIPPED);
    Pump();
    const auto log = InputLog();
    ASSERT_EQ(log.size(), 3u);
    // The wheel is pushed at a client position, but its message carries screen coordinates, unlike
    // the other mouse messages. Converting the point here keeps the test independent of where the
    // window stands.
    POINT client = {10, 20};
    ClientToScreen(window, &client);
    EXPECT_EQ(log[0].message, WM_MOUSEWHEEL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(log[0].wParam), 120);
    EXPECT_EQ(LOWORD(log[0].wParam), 0u);
    EXPECT_EQ(GET_X_LPARAM(log[0].lParam), client.x);
    EXPECT_EQ(GET_Y_LPARAM(log[0].lParam), client.y);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(log[1].wParam), -240);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(log[2].wParam), -120);
}

TEST_F(MessageTest, CloseButtonSendsCloseAndTheDefaultDestroysTheWindow)
{
    PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
    // Pump returns true because closing a window does not by itself end the loop; no quit is
    // posted.
    EXPECT_TRUE(Pump());
    const auto& log = testing_window::Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].message, WM_CLOSE);
    EXPECT_EQ(log[1].message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(window));
    // The owner destroying it again later does no harm.
    EXPECT_FALSE(DestroyWindow(window));
}

TEST_F(MessageTest, QuitStopsThePumpAndLeavesTheRestQueued)
{
    PushKey(window, true, SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
    PushQuit();
    PushKey(window, false, SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
    EXPECT_FALSE(Pump());
    // The release stays queued behind the quit. The second Pump picks it up, and as the log is not
    // cleared, the later text repeats the earlier one with "up 41;" added.
    EXPECT_EQ(Describe(InputLog()), "down 41;char 97;msg 12;");
    EXPECT_TRUE(Pump());
    EXPECT_EQ(Describe(InputLog()), "down 41;char 97;msg 12;up 41;");
}

TEST_F(MessageTest, InterruptSignalBecomesQuit)
{
    // What a terminal's Ctrl+C sends; SDL turns it into its quit event.
    std::raise(SIGINT);
    // The signal handler has already run when raise returns, so the quit can be pumped at once.
    // Without SDL's handler in place, the default action for the signal would end the test
    // process.
    EXPECT_FALSE(Pump());
    ASSERT_FALSE(InputLog().empty());
    EXPECT_EQ(InputLog().back().message, WM_QUIT);
    // A quit belongs to the thread's queue and not to a window, hence the null handle.
    EXPECT_EQ(InputLog().back().window, nullptr);
}

TEST_F(MessageTest, PeekFiltersAndKeeps)
{
    HWND other = MakeWindow();
    Pump();
    testing_window::Log().clear();
    PushMotion(other, 1, 1, 0);
    PushKey(window, true, SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
    MSG message;
    // The motion for the other window was queued first, so the window filter has to look past it
    // to find the key. PM_NOREMOVE leaves both messages in place for the checks below.
    ASSERT_TRUE(PeekMessageA(&message, window, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_KEYDOWN);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE));
    EXPECT_EQ(message.hwnd, other);
    // The other window has just a mouse message, so the key range finds nothing, and a failed peek
    // must not remove anything even with PM_REMOVE.
    EXPECT_FALSE(PeekMessageA(&message, other, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    // Unfiltered removal returns the messages in the order they were pushed, motion before key,
    // whatever the earlier peeks looked at.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_MOUSEMOVE);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_KEYDOWN);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, MessagesOfADestroyedWindowAreDropped)
{
    PushKey(window, true, SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
    MSG message;
    // Confirms that the press is really pending before the window goes away; otherwise the empty
    // queue below would prove nothing.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    DestroyWindow(window);
    // This one is pushed after the window is destroyed, so the next peek covers both a message
    // that was already waiting and an event that arrives late.
    PushKey(window, false, SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    // Dispatching a message of a window that is gone does nothing.
    message.hwnd = window;
    message.message = WM_KEYDOWN;
    // Destroying the window may have recorded messages of its own, so the log is emptied to show
    // that the dispatch adds none.
    testing_window::Log().clear();
    EXPECT_EQ(DispatchMessageA(&message), 0);
    EXPECT_TRUE(testing_window::Log().empty());
}
} // namespace
