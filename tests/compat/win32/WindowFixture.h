// A test window whose procedure records every message it receives, the message pump as the graphics
// device runs it, and helpers that inject SDL events.
#pragma once

#include "compat/win32/WindowObject.h"
#include "compat/win32/windows.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace testing_window
{
// Lets window tests inject SDL events and examine the window messages they turn into. A test makes
// a window, pushes events and calls Pump, which takes messages from the queue and dispatches them
// to RecordingProcedure; that appends them to the one shared log. Tests then read the log whole or
// through InputLog. Because the log and the queue outlive a single test, WindowTest drains and
// clears them before and after each one.
struct Received
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A static inside an inline function is one object for the whole program, so sources that include
// this header share the same log.
inline std::vector<Received>& Log()
{
    static std::vector<Received> log;
    return log;
}

// Records before the default handling, so messages which that handling sends in turn appear after
// the one that caused them.
inline LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log().push_back(Received{window, message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

inline const char* ClassName(bool doubleClicks)
{
    // Indexed by the flag itself, false as 0 and true as 1. It outlives the tests, so a class name
    // is not registered again for each window.
    static bool registered[2] = {false, false};
    const char* name = doubleClicks ? "RecordingWindowDblClk" : "RecordingWindow";
    if (!registered[doubleClicks])
    {
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        // Windows of a class without CS_DBLCLKS get no double-click messages, hence the two
        // classes.
        windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW | (doubleClicks ? CS_DBLCLKS : 0);
        windowClass.lpfnWndProc = RecordingProcedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.lpszClassName = name;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_NE(RegisterClassExA(&windowClass), 0);
        registered[doubleClicks] = true;
    }
    return name;
}

// Empties the queue the way the graphics device presents: translate and dispatch everything, stop at
// WM_QUIT. Returns false when WM_QUIT was read.
inline bool Pump(bool translate = true)
{
    MSG message;
    // PeekMessageA does not block, so the loop ends when the queue is empty. The null window takes
    // messages for any window of this thread.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        // WM_QUIT is not meant for a window procedure, so it is logged by hand here. Messages
        // behind it stay queued for the next call.
        if (message.message == WM_QUIT)
        {
            Log().push_back(Received{message.hwnd, WM_QUIT, message.wParam, message.lParam});
            return false;
        }
        // Translation posts character messages, which this same loop then picks up. Passing false
        // leaves the key messages alone.
        if (translate)
            TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return true;
}

// The recorded input messages only (key, character, mouse, close, quit).
inline std::vector<Received> InputLog()
{
    // A copy, so it stays valid after the log is cleared. The key range also spans the system keys
    // and characters, and the mouse range includes the wheel.
    std::vector<Received> input;
    for (const Received& r : Log())
        if (r.message == WM_CLOSE || r.message == WM_QUIT ||
            (r.message >= WM_KEYDOWN && r.message <= WM_SYSCHAR) ||
            (r.message >= WM_MOUSEMOVE && r.message <= WM_XBUTTONDBLCLK))
            input.push_back(r);
    return input;
}

class WindowTest : public ::testing::Test
{
protected:
    // A shown window with a caption, 320 x 200 client pixels, as the engine's window creates it.
    HWND MakeWindow(bool doubleClicks = false, bool border = true)
    {
        // The style must match between the size calculation and the creation, or the client area
        // would not be 320 x 200.
        const DWORD style = border ? WS_POPUP | WS_CAPTION | WS_SYSMENU : WS_POPUP;
        RECT rect = {0, 0, 320, 200};
        // Grows the client rectangle outwards by the frame; left and top may turn negative, so the
        // size is taken as right minus left and bottom minus top.
        AdjustWindowRectEx(&rect, style, FALSE, WS_EX_APPWINDOW);
        HWND window =
            CreateWindowExA(WS_EX_APPWINDOW, ClassName(doubleClicks), "test",
                            style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, rect.right - rect.left,
                            rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
        SetForegroundWindow(window);
        SetFocus(window);
        windows.push_back(window);
        return window;
    }

    void SetUp() override
    {
        // Pumping comes before clearing, since dispatching leftovers writes to the log again.
        Pump();
        Log().clear();
    }

    void TearDown() override
    {
        for (HWND window : windows)
            DestroyWindow(window);
        // Handles what destroying the windows left in the queue, before the log is emptied for the
        // next test.
        Pump();
        Log().clear();
    }

    // SDL events name their window by number, so the handle is mapped to its SDL window first.
    static Uint32 SdlId(HWND window) { return SDL_GetWindowID(compat::SdlWindowOf(window)); }

    // The physical key and the character key are given separately, so a test can pair them as a
    // keyboard layout would. The queue takes the event only if SDL_PushEvent answers 1; 0 means
    // filtered out and a negative value an error.
    static void PushKey(HWND window, bool down, SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers,
                        bool repeat = false)
    {
        SDL_Event event = {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = SdlId(window);
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = keycode;
        event.key.keysym.mod = modifiers;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    static void PushMotion(HWND window, int x, int y, Uint32 state)
    {
        SDL_Event event = {};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SdlId(window);
        event.motion.x = x;
        event.motion.y = y;
        // A mask of the buttons held during the move, not a single button number.
        event.motion.state = state;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    static void PushButton(HWND window, bool down, Uint8 button, int x, int y, Uint8 clicks = 1)
    {
        SDL_Event event = {};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = SdlId(window);
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        // SDL's click count within a series: 2 marks the second press of a double click.
        event.button.clicks = clicks;
        event.button.x = x;
        event.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    static void PushWheel(HWND window, int steps, int x, int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL)
    {
        SDL_Event event = {};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = SdlId(window);
        event.wheel.y = steps;
        // The precise amount repeats the whole steps, so both fields agree whichever one is read.
        event.wheel.preciseY = (float)steps;
        event.wheel.direction = direction;
        event.wheel.mouseX = x;
        event.wheel.mouseY = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    static void PushWindowEvent(HWND window, Uint8 kind)
    {
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SdlId(window);
        event.window.event = kind;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    static void PushQuit()
    {
        SDL_Event event = {};
        // Quitting concerns the application, so no window id is set.
        event.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // The windows made by MakeWindow, kept so that TearDown can destroy them even when a test
    // stops early.
    std::vector<HWND> windows;
};
} // namespace testing_window
