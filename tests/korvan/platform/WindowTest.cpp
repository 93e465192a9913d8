// The engine window: creation with its class and registry entry, size and frame, moving, the title,
// the wrapper of a foreign handle and the failures of creation.
#include "korvan/core/Exception.h"
#include "korvan/platform/StaticTables.h"
#include "korvan/platform/Win32Window.h"
#include "tests/compat/win32/WindowFixture.h"

#include <cstdlib>
#include <string>

namespace
{
using Korvan::Window;

// Creates, moves, renames and releases engine windows and compares what the engine reports with
// what Win32 and SDL say about the same handle. The two helpers read the client and the outer
// rectangle, which lets a test tell the size asked for from the size with a frame. A test keeps
// the handle in a local, because it still asks about the handle after Release, when the window
// object may no longer be used. The last two tests make creation fail and compare the exception's
// text.
class WindowTest : public testing_window::WindowTest
{
protected:
    static RECT ClientOf(HWND handle)
    {
        RECT rect = {};
        EXPECT_TRUE(GetClientRect(handle, &rect));
        return rect;
    }
    // Unlike the client rectangle, which starts at 0,0, this one is in screen coordinates, so a
    // width is right minus left.
    static RECT OuterOf(HWND handle)
    {
        RECT rect = {};
        EXPECT_TRUE(GetWindowRect(handle, &rect));
        return rect;
    }
};

TEST_F(WindowTest, CreateMakesAShownRegisteredWindowOfTheClientSize)
{
    for (bool border : {true, false})
    {
        SCOPED_TRACE(border);
        Window* window = Window::Create(320, 200, "Korvan Window Test", border);
        HWND handle = window->GetHandle();
        ASSERT_NE(handle, nullptr);
        EXPECT_TRUE(IsWindow(handle));
        EXPECT_EQ(window->GetWidth(), 320);
        EXPECT_EQ(window->GetHeight(), 200);
        const RECT client = ClientOf(handle);
        EXPECT_EQ(client.right, 320);
        EXPECT_EQ(client.bottom, 200);
        const RECT outer = OuterOf(handle);
        // The frame's thickness is up to the window system, so the bordered case only asks for
        // more than 200; without a border the outer and client heights must agree exactly.
        if (border)
            EXPECT_GT(outer.bottom - outer.top, 200);
        else
            EXPECT_EQ(outer.bottom - outer.top, 200);
        EXPECT_TRUE(SDL_GetWindowFlags(compat::SdlWindowOf(handle)) & SDL_WINDOW_SHOWN);
        EXPECT_STREQ(SDL_GetWindowTitle(compat::SdlWindowOf(handle)), "Korvan Window Test");
        EXPECT_EQ(GetForegroundWindow(), handle);

        Korvan::Win32Window* registered = nullptr;
        ASSERT_TRUE(Korvan::WindowRegistry.TryGetValue(handle, registered));
        EXPECT_EQ(registered, window);

        // The second window of a title reuses its class.
        window->Release();
        EXPECT_FALSE(IsWindow(handle));
        // Release keeps the key and sets its value to null, so finding a handle in the registry
        // does not prove that its window still lives.
        ASSERT_TRUE(Korvan::WindowRegistry.TryGetValue(handle, registered));
        EXPECT_EQ(registered, nullptr);
    }
}

TEST_F(WindowTest, TwoWindowsOfOneTitleLiveSideBySide)
{
    Window* first = Window::Create(100, 80, "Korvan Twin", true);
    Window* second = Window::Create(120, 90, "Korvan Twin", false);
    EXPECT_NE(first->GetHandle(), second->GetHandle());
    EXPECT_TRUE(IsWindow(first->GetHandle()));
    EXPECT_TRUE(IsWindow(second->GetHandle()));
    EXPECT_EQ(ClientOf(second->GetHandle()).right, 120);
    second->Release();
    first->Release();
}

TEST_F(WindowTest, SetPositionMovesAndKeepsTheSize)
{
    Window* window = Window::Create(320, 200, "Korvan Window Test", true);
    HWND handle = window->GetHandle();
    const RECT before = OuterOf(handle);
    // Repeated moves expose a size that drifts: if SetPosition took the client size for the outer
    // one or the reverse, the rectangle would change by the frame at a step.
    for (int step = 0; step < 3; ++step)
    {
        SCOPED_TRACE(step);
        EXPECT_NE(window->SetPosition(40 + step, 30 + step), 0);
        const RECT outer = OuterOf(handle);
        EXPECT_EQ(outer.left, 40 + step);
        EXPECT_EQ(outer.top, 30 + step);
        EXPECT_EQ(outer.right - outer.left, before.right - before.left);
        EXPECT_EQ(outer.bottom - outer.top, before.bottom - before.top);
        const RECT client = ClientOf(handle);
        EXPECT_EQ(client.right, 320);
        EXPECT_EQ(client.bottom, 200);
    }
    window->SetTitle("Renamed");
    EXPECT_STREQ(SDL_GetWindowTitle(compat::SdlWindowOf(handle)), "Renamed");
    window->Release();
}

TEST_F(WindowTest, WrappedHandleReportsItsClientSizeAndStaysOutOfTheRegistry)
{
    HWND handle = MakeWindow();
    // No size is passed here, so the 320 and 200 expected below have to be read from the handle.
    Korvan::Win32Window* wrapper = new Korvan::Win32Window(handle);
    EXPECT_EQ(wrapper->GetHandle(), handle);
    EXPECT_EQ(wrapper->GetWidth(), 320);
    EXPECT_EQ(wrapper->GetHeight(), 200);
    // Not even a null entry may exist, which is why this asks for the key and not for the value.
    EXPECT_FALSE(Korvan::WindowRegistry.ContainsKey(handle));
    // The wrapper takes over the foreign handle: releasing it destroys the window.
    wrapper->Release();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(Korvan::WindowRegistry.ContainsKey(handle));
}

TEST_F(WindowTest, ClassThatCannotBeRegisteredIsReported)
{
    try
    {
        Window* window = Window::Create(320, 200, "", true);
        window->Release();
        FAIL() << "no exception";
    }
    catch (const Korvan::Exception& e)
    {
        EXPECT_EQ(std::string(e.GetMessage().GetCString()), "Unable to register window class ''");
    }
}

TEST_F(WindowTest, WindowThatCannotBeCreatedIsReported)
{
    // A video driver that does not exist: the window system cannot start, so no window can be made.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    // The text is copied because the setenv below may invalidate the pointer from getenv;
    // afterwards that pointer is only tested for null.
    const std::string saved = previous ? previous : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    try
    {
        Window* window = Window::Create(320, 200, "Korvan Unmade", true);
        window->Release();
        // FAIL would return from the test at once and skip the restoring of the environment below.
        ADD_FAILURE() << "no exception";
    }
    catch (const Korvan::Exception& e)
    {
        EXPECT_EQ(std::string(e.GetMessage().GetCString()), "Unable to create window 'Korvan Unmade'");
    }
    // A variable that was absent is removed again, since an empty one is not the same as none.
    if (previous)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}
} // namespace
