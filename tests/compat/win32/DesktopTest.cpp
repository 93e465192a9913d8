// The module handle, predefined icons and cursors, the cursor's display counter and position, the
// screen metrics and the display modes.
#include "tests/compat/win32/WindowFixture.h"

#include <set>
#include <utility>

namespace
{
using testing_window::WindowTest;

// Checks module and resource lookups, the cursor's visibility and position, and the screen metrics
// and modes, using SDL's own answers as the reference where SDL has them. The window tests create
// a window through their fixture, call the Win32 function and then ask SDL or the log of received
// messages what really happened. The cursor's display counter outlasts a single call, so its test
// brings it back to where it began.
TEST(DesktopTest, ModuleIconsAndCursorsArePredefined)
{
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), GetModuleHandleA(nullptr));
    EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

    EXPECT_NE(LoadIconA(nullptr, IDI_WINLOGO), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), LoadIconA(nullptr, IDI_WINLOGO));
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(5)), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, "named"), nullptr);
    // The predefined cursors belong to no module: the same identifier with a module handle is
    // looked up there and not found.
    EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), IDC_ARROW), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(WindowTest, ShowCursorCountsAndHidesBelowZero)
{
    MakeWindow();
    // ShowCursor returns the count after the change, so taking 1 off gives the count before it;
    // the next call undoes the increment.
    const int start = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    ASSERT_EQ(start, 0);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    // One TRUE after two FALSE calls brings the count from -2 to -1, which still hides the cursor;
    // it shows again from 0 up.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_EQ(ShowCursor(TRUE), 1);
    EXPECT_EQ(ShowCursor(FALSE), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(WindowTest, ScreenSizeAndDisplayModesComeFromThePrimaryDisplay)
{
    MakeWindow();
    SDL_DisplayMode current;
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &current), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), current.w);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), current.h);
    EXPECT_EQ(GetSystemMetrics(9999), 0);

    // Every SDL mode with a size once, smallest first, then FALSE; SDL's offscreen driver has a
    // display of size 0 x 0 and so no modes.
    DEVMODEA mode = {};
    // The caller states the size of its structure before the call, and the call must leave it as
    // it was.
    mode.dmSize = sizeof mode;
    ASSERT_EQ(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode), current.w > 0 ? TRUE : FALSE);
    if (current.w > 0)
    {
        EXPECT_EQ(mode.dmPelsWidth, (DWORD)current.w);
        EXPECT_EQ(mode.dmPelsHeight, (DWORD)current.h);
        EXPECT_EQ(mode.dmSize, sizeof mode);
        EXPECT_TRUE(mode.dmFields & DM_PELSWIDTH);
        EXPECT_GE(mode.dmBitsPerPel, 16u);
    }
    // Multisets, because several modes can share a size and differ in something else; each one has
    // to be counted. They ignore order, so the loop checks that separately through the growing
    // area.
    std::multiset<std::pair<DWORD, DWORD>> listed, expected;
    DWORD index = 0;
    DWORD previousArea = 0;
    while (EnumDisplaySettingsA(nullptr, index, &mode))
    {
        listed.insert({mode.dmPelsWidth, mode.dmPelsHeight});
        EXPECT_GE(mode.dmPelsWidth * mode.dmPelsHeight, previousArea);
        previousArea = mode.dmPelsWidth * mode.dmPelsHeight;
        ++index;
    }
    for (int i = 0; i < SDL_GetNumDisplayModes(0); ++i)
    {
        SDL_DisplayMode sdl;
        SDL_GetDisplayMode(0, i, &sdl);
        if (sdl.w > 0 && sdl.h > 0)
            expected.insert({(DWORD)sdl.w, (DWORD)sdl.h});
    }
    EXPECT_EQ(listed, expected);
    // The first index that fails equals the number of modes, so there are no gaps.
    EXPECT_EQ(index, (DWORD)expected.size());
    EXPECT_FALSE(EnumDisplaySettingsA("\\\\.\\DISPLAY9", 0, &mode));
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 0, nullptr));
}

TEST_F(WindowTest, SetCursorPosMovesTheCursorIntoTheClientArea)
{
    HWND window = MakeWindow();
    testing_window::Pump();
    // Drops the messages from creating the window, so that what is logged next comes from the
    // move.
    testing_window::Log().clear();
    POINT point = {25, 15};
    // SetCursorPos takes screen coordinates, while the mouse message reports client ones, so the
    // point must come back as 25, 15 wherever the window lies.
    ClientToScreen(window, &point);
    ASSERT_TRUE(SetCursorPos(point.x, point.y));
    testing_window::Pump();
    const auto log = testing_window::InputLog();
    // Has to stop the test here, since back() on an empty log is undefined.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().message, WM_MOUSEMOVE);
    EXPECT_EQ(GET_X_LPARAM(log.back().lParam), 25);
    EXPECT_EQ(GET_Y_LPARAM(log.back().lParam), 15);
}
} // namespace
