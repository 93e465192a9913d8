// The window procedure on injected window-system input: the key, character and mouse events it posts
// into the window's input context, the close record, and the handles it posts nothing for.
#include "korvan/platform/WindowProc.h"
#include "korvan/input/Key.h"
#include "korvan/platform/StaticTables.h"
#include "tests/korvan/platform/EngineWindowFixture.h"

namespace
{
using namespace Korvan::Input;
using testing_engine_window::Pairs;
using testing_window::Pump;
// The same type that Pairs returns, so one comparison checks the order of the events as well as
// missing or surplus ones.
typedef std::vector<std::pair<int, int>> KeyList;

// Tests queue input, call Pump to run it through the window procedure, then drain the results with
// Keys or Mice. Draining empties the queue, so a later check sees only newer events, and the
// fixture's SetUp has already discarded whatever creating the window produced.
class WindowProcTest : public testing_engine_window::EngineWindowTest
{
protected:
    // Only queues the press and the release; the caller has to run Pump before any event can be
    // drained.
    void Type(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers = KMOD_NONE)
    {
        PushKey(handle, true, scancode, keycode, modifiers);
        PushKey(handle, false, scancode, keycode, modifiers);
    }

    // Also holds every checked event to zero in both reserved fields.
    static void ExpectMouse(const MouseEvent& event, int buttons, int x, int y, int wheel, int kind)
    {
        EXPECT_EQ(event.buttons, buttons);
        EXPECT_EQ(event.x, x);
        EXPECT_EQ(event.y, y);
        EXPECT_EQ(event.reserved0, 0);
        EXPECT_EQ(event.reserved1, 0);
        EXPECT_EQ(event.wheel, wheel);
        EXPECT_EQ((int)event.kind, kind);
    }
};

// Down and Up carry the key code, while Character carries the text typed: the A key gives 65, then
// 97 for the small letter, then 65 again. Escape and Return have a character besides their own key
// codes; the arrow and F7 have none.
TEST_F(WindowProcTest, KeysBecomeDownCharacterUpInOrder)
{
    struct Case
    {
        const char* name;
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        KeyList expected;
    };
    const Case cases[] = {
        {"letter", SDL_SCANCODE_A, SDLK_a, {{65, KeyEventDown}, {97, KeyEventCharacter}, {65, KeyEventUp}}},
        {"digit", SDL_SCANCODE_7, SDLK_7, {{55, KeyEventDown}, {55, KeyEventCharacter}, {55, KeyEventUp}}},
        {"escape",
         SDL_SCANCODE_ESCAPE,
         SDLK_ESCAPE,
         {{KeyEscape, KeyEventDown}, {27, KeyEventCharacter}, {KeyEscape, KeyEventUp}}},
        {"return",
         SDL_SCANCODE_RETURN,
         SDLK_RETURN,
         {{KeyReturn, KeyEventDown}, {13, KeyEventCharacter}, {KeyReturn, KeyEventUp}}},
        {"arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, {{KeyArrowLeft, KeyEventDown}, {KeyArrowLeft, KeyEventUp}}},
        {"F7", SDL_SCANCODE_F7, SDLK_F7, {{KeyF7, KeyEventDown}, {KeyF7, KeyEventUp}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Type(c.scancode, c.keycode);
        Pump();
        // Keys also empties the queue here, so the next case starts clean.
        EXPECT_EQ(Pairs(Keys()), c.expected);
    }
}

TEST_F(WindowProcTest, ShiftAndControlArriveAsTheirOwnKeys)
{
    PushKey(handle, true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    // With Shift held the key code is still 65, but the character is now the capital, 65 instead
    // of 97.
    Type(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);
    PushKey(handle, false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE);
    Pump();
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(Pairs(Keys()), (KeyList{{KeyShift, KeyEventDown},
                                      {65, KeyEventDown},
                                      {65, KeyEventCharacter},
                                      {65, KeyEventUp},
                                      {KeyShift, KeyEventUp}}));

    PushKey(handle, true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
    // The letter's code 65 less 64 gives the character 1; the key code in Down and Up does not
    // change.
    Type(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL);
    PushKey(handle, false, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE);
    Pump();
    // Control with a letter gives the control character.
    EXPECT_EQ(Pairs(Keys()), (KeyList{{KeyControl, KeyEventDown},
                                      {65, KeyEventDown},
                                      {1, KeyEventCharacter},
                                      {65, KeyEventUp},
                                      {KeyControl, KeyEventUp}}));
}

// Windows reports Alt combinations and F10 as system key messages, apart from ordinary key
// messages. No event comes from them, not even for Alt itself, although the key translation has
// codes for left Alt and F10.
TEST_F(WindowProcTest, AltCombinationsPostNothing)
{
    PushKey(handle, true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    Type(SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
    PushKey(handle, false, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE);
    Type(SDL_SCANCODE_F10, SDLK_F10);
    Pump();
    EXPECT_TRUE(Keys().empty());
}

// Up names the button that was released, not those still held. The release happens at another
// point than the press, which shows that each event takes its own position.
TEST_F(WindowProcTest, ButtonsPostTheirBitAndKind)
{
    struct Case
    {
        Uint8 button;
        int bits;
    };
    const Case cases[] = {{SDL_BUTTON_LEFT, MouseButtonLeft},
                          {SDL_BUTTON_RIGHT, MouseButtonRight},
                          {SDL_BUTTON_MIDDLE, MouseButtonMiddle},
                          {SDL_BUTTON_X1, MouseButtonX1},
                          {SDL_BUTTON_X2, MouseButtonX2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bits);
        PushButton(handle, true, c.button, 12, 34);
        PushButton(handle, false, c.button, 13, 35);
        Pump();
        const auto events = Mice();
        // Stops the test before the indexing below can run past the end of a short list.
        ASSERT_EQ(events.size(), 2u);
        ExpectMouse(events[0], c.bits, 12, 34, 0, MouseEventDown);
        ExpectMouse(events[1], c.bits, 13, 35, 0, MouseEventUp);
    }
}

// Windows sends double-click messages only to window classes that ask for them with CS_DBLCLKS.
// Without that style the second press of a pair arrives as another ordinary button-down.
TEST_F(WindowProcTest, DoubleClickIsAPlainDownWithoutTheClassStyle)
{
    PushButton(handle, true, SDL_BUTTON_LEFT, 5, 5, 2);
    Pump();
    const auto events = Mice();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, MouseEventDown);
}

// Calls the procedure directly, since Pump would hide its return value; the events are there to
// drain at once. Windows expects TRUE for handled X button messages, while the left button is
// answered with 0.
TEST_F(WindowProcTest, XButtonMessagesAreAnsweredWithOne)
{
    const LPARAM point = MAKELPARAM(7, 9);
    // The high word of the first parameter names the button that changed and the low word lists
    // those held. The release below has an empty low word, so its button can come only from the
    // high word.
    EXPECT_EQ(Korvan::WindowProc(handle, WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON2, XBUTTON2), point), 1);
    EXPECT_EQ(Korvan::WindowProc(handle, WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), point), 1);
    EXPECT_EQ(Korvan::WindowProc(handle, WM_LBUTTONDOWN, MK_LBUTTON, point), 0);
    const auto events = Mice();
    ASSERT_EQ(events.size(), 3u);
    ExpectMouse(events[0], MouseButtonX2, 7, 9, 0, MouseEventDown);
    ExpectMouse(events[1], MouseButtonX1, 7, 9, 0, MouseEventUp);
    ExpectMouse(events[2], MouseButtonLeft, 7, 9, 0, MouseEventDown);
}

// Here the buttons field combines all held buttons, unlike in press and release events, where it
// names one. Three moves in a row stay three events and are not merged into the last.
TEST_F(WindowProcTest, MovesCarryTheHeldButtons)
{
    PushMotion(handle, 10, 20, SDL_BUTTON_LMASK | SDL_BUTTON_MMASK);
    PushMotion(handle, 11, 21, SDL_BUTTON_RMASK);
    PushMotion(handle, 12, 22, 0);
    Pump();
    const auto events = Mice();
    ASSERT_EQ(events.size(), 3u);
    ExpectMouse(events[0], MouseButtonLeft | MouseButtonMiddle, 10, 20, 0, MouseEventMove);
    ExpectMouse(events[1], MouseButtonRight, 11, 21, 0, MouseEventMove);
    ExpectMouse(events[2], 0, 12, 22, 0, MouseEventMove);
}

// Mouse messages pack each coordinate into 16 bits, so the halves must be read as signed: -5
// travels as 0xFFFB and would come out as 65531 if read unsigned.
TEST_F(WindowProcTest, DragPastTheTopLeftEdgeGivesNegativeCoordinates)
{
    PushMotion(handle, -5, -7, SDL_BUTTON_LMASK);
    PushButton(handle, false, SDL_BUTTON_LEFT, -30, -2);
    Pump();
    const auto events = Mice();
    ASSERT_EQ(events.size(), 2u);
    ExpectMouse(events[0], MouseButtonLeft, -5, -7, 0, MouseEventMove);
    ExpectMouse(events[1], MouseButtonLeft, -30, -2, 0, MouseEventUp);
}

// Windows gives wheel positions in screen coordinates but button and move positions in client
// coordinates, so the wheel needs a conversion. The click at the same point as the first wheel
// step must report the same 30, 40.
TEST_F(WindowProcTest, WheelCarriesClientCoordinatesLikeEveryOtherEvent)
{
    // Away from the screen's origin, so that screen and client coordinates differ.
    ASSERT_TRUE(window->SetPosition(100, 50));
    Pump();
    // Discards any mouse events that moving the window may have caused, so the count below covers
    // only the injected ones.
    Mice();
    PushWheel(handle, 1, 30, 40);
    PushWheel(handle, -1, 31, 41);
    PushButton(handle, true, SDL_BUTTON_LEFT, 30, 40);
    Pump();
    const auto events = Mice();
    ASSERT_EQ(events.size(), 3u);
    // One wheel step is 120 units, positive or negative by direction, and no button is held.
    ExpectMouse(events[0], 0, 30, 40, 120, MouseEventWheel);
    ExpectMouse(events[1], 0, 31, 41, -120, MouseEventWheel);
    ExpectMouse(events[2], MouseButtonLeft, 30, 40, 0, MouseEventDown);
}

TEST_F(WindowProcTest, CloseRequestIsRecordedAndDestroysTheWindow)
{
    // The record is global: it is cleared first so that an old value cannot satisfy the check, and
    // again at the end so that later tests do not find this handle.
    Korvan::ClosedWindow = nullptr;
    PushWindowEvent(handle, SDL_WINDOWEVENT_CLOSE);
    Pump();
    EXPECT_EQ(Korvan::ClosedWindow, handle);
    EXPECT_FALSE(IsWindow(handle));
    Korvan::ClosedWindow = nullptr;
    // Releasing the window afterwards destroys the dead handle again, harmlessly (TearDown).
}

TEST_F(WindowProcTest, WindowWithoutContextPostsNothingButStillGetsTheDefaultHandling)
{
    context->Release();
    // Keeps TearDown from releasing the context a second time. Keys and Mice go through this
    // pointer, so they cannot be called from here on.
    context = nullptr;
    // A non-null marker that is never dereferenced: finding null afterwards proves that the lookup
    // wrote it. Releasing the context therefore leaves the handle registered, with a null value.
    Korvan::Input::Context* entry = reinterpret_cast<Korvan::Input::Context*>(1);
    ASSERT_TRUE(Korvan::InputContextRegistry.TryGetValue(handle, entry));
    EXPECT_EQ(entry, nullptr);

    Type(SDL_SCANCODE_A, SDLK_a);
    PushMotion(handle, 1, 1, 0);
    PushWheel(handle, 1, 1, 1);
    Pump();
    // Nothing to drain and nothing crashed; the default handling still destroys on close.
    PushWindowEvent(handle, SDL_WINDOWEVENT_CLOSE);
    Pump();
    EXPECT_FALSE(IsWindow(handle));
    Korvan::ClosedWindow = nullptr;
}

// Looking up a handle that was never registered adds it with a null context, so the registry can
// grow by messages alone and a present key does not mean a usable context.
TEST_F(WindowProcTest, UnregisteredHandleGainsANullEntry)
{
    HWND unknown = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7ffff0));
    ASSERT_FALSE(Korvan::InputContextRegistry.ContainsKey(unknown));
    Korvan::WindowProc(unknown, WM_KEYDOWN, 'A', 0);
    Korvan::Input::Context* entry = reinterpret_cast<Korvan::Input::Context*>(1);
    ASSERT_TRUE(Korvan::InputContextRegistry.TryGetValue(unknown, entry));
    EXPECT_EQ(entry, nullptr);
    // The fixture's own context stays empty: the key was not passed on to another window.
    EXPECT_TRUE(Keys().empty());
}
} // namespace
