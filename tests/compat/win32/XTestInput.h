// Real X input for a window of ours under xvfb-run: the X window behind a window handle, XTest key,
// pointer and button events, and the window manager's close request.
#pragma once

#include "compat/win32/WindowObject.h"
#include "compat/win32/windows.h"

// The test framework comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <thread>

namespace testing_xinput
{
// A deadline for waits on the X server and the window system, far beyond any busy machine's delay: a wait
// ends as soon as what it waits for has come.
class Deadline
{
public:
    explicit Deadline(int seconds = 30)
        : until(std::chrono::steady_clock::now() + std::chrono::seconds(seconds))
    {
    }
    bool Passed() const { return std::chrono::steady_clock::now() > until; }

private:
    std::chrono::steady_clock::time_point until;
};

class XTestInput
{
public:
    XTestInput() = default;
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;
    ~XTestInput()
    {
        if (display)
            XCloseDisplay(display);
    }

    // Opens a connection of its own and finds the X window that SDL made for the handle.
    testing::AssertionResult Attach(HWND window)
    {
        handle = window;
        display = XOpenDisplay(nullptr);
        if (!display)
            return testing::AssertionFailure() << "no X display";
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(compat::SdlWindowOf(handle), &info))
            return testing::AssertionFailure() << SDL_GetError();
        if (info.subsystem != SDL_SYSWM_X11)
            return testing::AssertionFailure() << "not an X11 window";
        xWindow = info.info.x11.window;
        return testing::AssertionSuccess();
    }

    // Runs pump (the test's message loop) until the window is mapped; bounded.
    testing::AssertionResult WaitUntilViewable(const std::function<void()>& pump)
    {
        XWindowAttributes attributes = {};
        for (Deadline deadline; !deadline.Passed();)
        {
            pump();
            XGetWindowAttributes(display, xWindow, &attributes);
            if (attributes.map_state == IsViewable)
                return testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return testing::AssertionFailure() << "the window was never mapped";
    }

    // Without a window manager nobody else gives the keyboard focus.
    void Focus()
    {
        XSetInputFocus(display, xWindow, RevertToParent, CurrentTime);
        Sync();
    }

    void MoveTo(int clientX, int clientY)
    {
        POINT point = {clientX, clientY};
        ClientToScreen(handle, &point);
        XTestFakeMotionEvent(display, DefaultScreen(display), point.x, point.y, CurrentTime);
        Sync();
    }

    void Key(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down ? True : False, CurrentTime);
    }

    void Tap(KeySym symbol)
    {
        Key(symbol, true);
        Key(symbol, false);
    }

    // X buttons: 1 left, 2 middle, 3 right, 4 and 5 the wheel, 8 and 9 the side buttons.
    void Button(unsigned button, bool down)
    {
        XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
    }

    void Click(unsigned button)
    {
        Button(button, true);
        Button(button, false);
    }

    // What a window manager sends when the user closes the window.
    void RequestClose()
    {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = xWindow;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, xWindow, False, NoEventMask, &event);
        Sync();
    }

    // Returns once the X server has handled everything sent so far.
    void Sync() { XSync(display, False); }

    Display* display = nullptr;
    ::Window xWindow = 0;
    HWND handle = nullptr;
};
} // namespace testing_xinput
