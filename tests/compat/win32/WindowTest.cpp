// Window classes, creation on SDL, frames and rectangles, placement, focus and destruction.
#include "tests/compat/win32/WindowFixture.h"

#include <cstring>

namespace
{
using testing_window::WindowTest;

// Hands every message on to DefWindowProcA, so the class below has a working procedure that adds
// nothing of its own. A null procedure would not do, as the refused registration further down
// shows.
LRESULT CALLBACK Ignore(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(WindowClassTest, RegistersEachNameOnce)
{
    // Zeroed first, so that the fields the test does not set are null or 0. cbSize must then hold
    // the structure's real size; a wrong one is refused below.
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Ignore;
    windowClass.lpszClassName = "Class Once";
    const ATOM atom = RegisterClassExA(&windowClass);
    EXPECT_NE(atom, 0);
    // The name again, in any case, is refused; the first registration stays usable.
    windowClass.lpszClassName = "CLASS ONCE";
    // Clears the thread's last error, so that the code read after the call can only come from this
    // refusal and not from something earlier.
    SetLastError(0);
    EXPECT_EQ(RegisterClassExA(&windowClass), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    // The copy takes a new name, or the refusal could be put down to the duplicate name instead of
    // the zero cbSize.
    WNDCLASSEXA broken = windowClass;
    broken.lpszClassName = "Other";
    broken.cbSize = 0;
    EXPECT_EQ(RegisterClassExA(&broken), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // With the size put right again, the null procedure is the one fault left for the next
    // refusal.
    broken.cbSize = sizeof broken;
    broken.lpfnWndProc = nullptr;
    EXPECT_EQ(RegisterClassExA(&broken), 0);
    EXPECT_EQ(RegisterClassExA(nullptr), 0);

    // Windows are made of the class by name or by atom.
    for (LPCSTR name : {(LPCSTR) "class once", (LPCSTR)(uintptr_t)atom})
    {
        // The atom travels in the name parameter as a small integer cast to a pointer, not as the
        // address of a string. The other round uses a third spelling of the name, so lookup has to
        // ignore case just as registration does.
        HWND window =
            CreateWindowExA(0, name, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(DestroyWindow(window));
    }
    SetLastError(0);
    EXPECT_EQ(
        CreateWindowExA(0, "No Such Class", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST(WindowFrameTest, AdjustWindowRectExGrowsByTheFrame)
{
    // Each expected rectangle is the 640 by 480 client area pushed outwards by the frame. A
    // caption with the fixed frame gives 3 on the sides and 3 + 23 = 26 on top; the sizing frame
    // gives 8 and 8 + 23 = 31. A menu adds 20 more to the top: 26 + 20 = 46. A bare popup does not
    // grow.
    struct Case
    {
        DWORD style;
        BOOL menu;
        DWORD exStyle;
        RECT expected;
    };
    const Case cases[] = {
        {WS_POPUP, FALSE, WS_EX_APPWINDOW, {0, 0, 640, 480}},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_APPWINDOW, {-3, -26, 643, 483}},
        {WS_OVERLAPPEDWINDOW, FALSE, 0, {-8, -31, 648, 488}},
        {WS_POPUP | WS_CAPTION, TRUE, 0, {-3, -46, 643, 483}},
        {WS_POPUP | WS_BORDER, FALSE, WS_EX_CLIENTEDGE, {-3, -3, 643, 483}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        RECT rect = {0, 0, 640, 480};
        EXPECT_TRUE(AdjustWindowRectEx(&rect, c.style, c.menu, c.exStyle));
        EXPECT_EQ(rect.left, c.expected.left);
        EXPECT_EQ(rect.top, c.expected.top);
        EXPECT_EQ(rect.right, c.expected.right);
        EXPECT_EQ(rect.bottom, c.expected.bottom);
    }
    // These metrics are the numbers behind the table above. If one is changed alone,
    // GetSystemMetrics and AdjustWindowRectEx no longer agree, and programs that work out their
    // frame from the metrics get the wrong client size.
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 23);
    EXPECT_EQ(GetSystemMetrics(SM_CXFIXEDFRAME), 3);
    EXPECT_EQ(GetSystemMetrics(SM_CXSIZEFRAME), 8);
    EXPECT_FALSE(AdjustWindowRectEx(nullptr, WS_POPUP, FALSE, 0));
}

TEST_F(WindowTest, CreatedWindowIsAnOpenGLWindowOfTheClientSize)
{
    for (bool border : {true, false})
    {
        SCOPED_TRACE(border);
        HWND window = MakeWindow(false, border);
        SDL_Window* sdl = compat::SdlWindowOf(window);
        // Stops the test on null, since the SDL calls below need a real window.
        ASSERT_NE(sdl, nullptr);
        EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL);
        EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
        int width, height;
        // SDL counts the client area only, so the size is 320 by 200 with or without a border; the
        // frame exists just in the rectangles of the Win32 calls.
        SDL_GetWindowSize(sdl, &width, &height);
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 200);

        RECT outer, client;
        ASSERT_TRUE(GetWindowRect(window, &outer));
        ASSERT_TRUE(GetClientRect(window, &client));
        EXPECT_EQ(outer.left, 0);
        EXPECT_EQ(outer.top, 0);
        // The frame is added on both sides: 320 + 3 + 3 = 326 across, and 200 + 26 + 3 = 229 down,
        // where 26 is the caption's 23 and the top frame's 3.
        EXPECT_EQ(outer.right - outer.left, border ? 326 : 320);
        EXPECT_EQ(outer.bottom - outer.top, border ? 229 : 200);
        EXPECT_EQ(client.right, 320);
        EXPECT_EQ(client.bottom, 200);

        // With the outer rectangle at 0, 0, the client origin on the screen is just the left and
        // top frame, 3 and 26. The way back must take off the same amount and end at 0, 0.
        POINT origin = {0, 0};
        ASSERT_TRUE(ClientToScreen(window, &origin));
        EXPECT_EQ(origin.x, border ? 3 : 0);
        EXPECT_EQ(origin.y, border ? 26 : 0);
        ASSERT_TRUE(ScreenToClient(window, &origin));
        EXPECT_EQ(origin.x, 0);
        EXPECT_EQ(origin.y, 0);
    }
}

TEST_F(WindowTest, ShowWindowReportsThePreviousVisibility)
{
    HWND window = CreateWindowExA(0, testing_window::ClassName(false), "hidden", WS_POPUP, 0, 0, 64, 64,
                                  nullptr, nullptr, nullptr, nullptr);
    windows.push_back(window);
    EXPECT_FALSE(SDL_GetWindowFlags(compat::SdlWindowOf(window)) & SDL_WINDOW_SHOWN);
    // The result is the state before the call, not success: the hidden window answers FALSE
    // although it is now shown. The next two calls find it visible, and the second SW_HIDE finds
    // it hidden again.
    EXPECT_FALSE(ShowWindow(window, SW_SHOWNORMAL));
    EXPECT_TRUE(ShowWindow(window, SW_SHOW));
    EXPECT_TRUE(ShowWindow(window, SW_HIDE));
    EXPECT_FALSE(ShowWindow(window, SW_HIDE));
    EXPECT_TRUE(UpdateWindow(window));

    // WS_VISIBLE shows the window during creation, with no ShowWindow call.
    HWND visible = CreateWindowExA(0, testing_window::ClassName(false), "", WS_POPUP | WS_VISIBLE, 0, 0, 64,
                                   64, nullptr, nullptr, nullptr, nullptr);
    windows.push_back(visible);
    EXPECT_TRUE(SDL_GetWindowFlags(compat::SdlWindowOf(visible)) & SDL_WINDOW_SHOWN);
}

TEST_F(WindowTest, SetWindowPosPlacesTheOuterRectangle)
{
    HWND window = MakeWindow();
    // Position and size are those of the outer rectangle, frame included: 100 + 326 = 426 on the
    // right and 50 + 229 = 279 at the bottom.
    ASSERT_TRUE(SetWindowPos(window, nullptr, 100, 50, 326, 229, SWP_NOZORDER));
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(outer.top, 50);
    EXPECT_EQ(outer.right, 426);
    EXPECT_EQ(outer.bottom, 279);

    // SWP_NOMOVE makes the call ignore the 0, 0, so left stays 100. The client area gets what the
    // frame leaves: 406 - 6 = 400 and 329 - 29 = 300.
    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 406, 329, SWP_NOZORDER | SWP_NOMOVE));
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 100);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);

    // The other way round, SWP_NOSIZE ignores the 1 by 1 and the width of 406 from the step before
    // remains.
    ASSERT_TRUE(SetWindowPos(window, nullptr, 7, 9, 1, 1, SWP_NOZORDER | SWP_NOSIZE));
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 7);
    EXPECT_EQ(outer.top, 9);
    EXPECT_EQ(outer.right - outer.left, 406);
}

TEST_F(WindowTest, SetWindowTextSetsTheTitle)
{
    // The title is read back from SDL, so the text has to reach the real window and not just the
    // object behind the handle.
    HWND window = MakeWindow();
    EXPECT_STREQ(SDL_GetWindowTitle(compat::SdlWindowOf(window)), "test");
    EXPECT_TRUE(SetWindowTextA(window, "quelle"));
    EXPECT_STREQ(SDL_GetWindowTitle(compat::SdlWindowOf(window)), "quelle");
}

TEST_F(WindowTest, FocusAndForegroundFollowTheCalls)
{
    HWND first = MakeWindow();
    HWND second = MakeWindow();
    // The window made last has the foreground. SetFocus answers the window that had the focus
    // before, so the two calls after this also prove that each one moved it.
    EXPECT_EQ(GetForegroundWindow(), second);
    EXPECT_EQ(SetFocus(first), second);
    EXPECT_EQ(SetFocus(second), first);
    EXPECT_TRUE(SetForegroundWindow(first));
    EXPECT_EQ(GetForegroundWindow(), first);
    // The window system's own focus changes are followed too.
    PushWindowEvent(second, SDL_WINDOWEVENT_FOCUS_GAINED);
    testing_window::Pump();
    EXPECT_EQ(GetForegroundWindow(), second);
    PushWindowEvent(second, SDL_WINDOWEVENT_FOCUS_LOST);
    testing_window::Pump();
    // Losing the focus leaves no foreground window at all; it does not fall back to the first
    // window.
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    DestroyWindow(first);
    EXPECT_EQ(SetFocus(first), nullptr);
}

TEST_F(WindowTest, DestroyWindowSendsDestroyAndIsSafeToRepeat)
{
    HWND window = MakeWindow();
    // Drops the messages of creation, so that the count below covers DestroyWindow alone.
    testing_window::Log().clear();
    EXPECT_TRUE(DestroyWindow(window));
    ASSERT_EQ(testing_window::Log().size(), 1u);
    EXPECT_EQ(testing_window::Log()[0].message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(compat::SdlWindowOf(window), nullptr);
    // The destroyed window must also give up the foreground, or callers would be handed a dead
    // handle.
    EXPECT_EQ(GetForegroundWindow(), nullptr);

    SetLastError(0);
    // From here on the handle is stale. Every call must notice that and fail by its return value,
    // without touching the SDL window that is gone.
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    RECT rect;
    EXPECT_FALSE(GetWindowRect(window, &rect));
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_FALSE(SetWindowPos(window, nullptr, 0, 0, 1, 1, 0));
    EXPECT_FALSE(SetWindowTextA(window, "x"));
    EXPECT_EQ(compat::SdlWindowOf(nullptr), nullptr);

    // Handles are not reused.
    HWND next = MakeWindow();
    EXPECT_NE(next, window);
    // Asked again now that another window exists, because a stale handle must not come to life
    // through a newer window.
    EXPECT_FALSE(IsWindow(window));
}
} // namespace
