// Real X input for a window of ours under xvfb-run: the X window behind a window handle (or a top-level
// window found by its title, such as a dialog on GTK), XTest key, pointer and button events, and the
// window manager's close request. A thread of its own may drive it: it uses only its own X connection.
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
#include <string>
#include <thread>
#include <vector>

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

    // Waits (bounded) for a mapped top-level window with the title, from a thread of its own while the
    // main thread runs the window's loop.
    // A window to pass over (one of the same title) may be given.
    testing::AssertionResult AttachToTopLevel(const std::string& title, ::Window except = 0)
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return testing::AssertionFailure() << "no X display";
        for (int i = 0; i < 1000; ++i)
        {
            if ((xWindow = FindTopLevel(title, except)) != 0)
                return testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return testing::AssertionFailure() << "no mapped window \"" << title << "\"";
    }

    // Waits (bounded) until the window has the keyboard focus.
    testing::AssertionResult WaitForFocus()
    {
        for (int i = 0; i < 1000; ++i)
        {
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            if (focus == xWindow)
                return testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return testing::AssertionFailure() << "the window never got the keyboard focus";
    }

    // Moves the pointer to a point of the window found by AttachToTopLevel.
    void MoveToWindowPoint(int x, int y)
    {
        int screenX = 0, screenY = 0;
        ::Window child = 0;
        XTranslateCoordinates(display, xWindow, DefaultRootWindow(display), x, y, &screenX, &screenY, &child);
        XTestFakeMotionEvent(display, DefaultScreen(display), screenX, screenY, CurrentTime);
        Sync();
    }

    // The window's 32-bit property as longs (Xlib's format), empty when it has none.
    std::vector<unsigned long> Property(const char* name)
    {
        std::vector<unsigned long> values;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, xWindow, XInternAtom(display, name, False), 0, 1 << 20, False,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data && format == 32)
            values.assign(reinterpret_cast<unsigned long*>(data),
                          reinterpret_cast<unsigned long*>(data) + count);
        if (data)
            XFree(data);
        return values;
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

    // A viewable child of the root named so, or 0. The server is held meanwhile: a window that another
    // client (or the end of one) destroys between the listing and the questions would be an X error that
    // ends the test.
    ::Window FindTopLevel(const std::string& title, ::Window except = 0)
    {
        XGrabServer(display);
        ::Window found = FindTopLevelHeld(title, except);
        XUngrabServer(display);
        XSync(display, False);
        return found;
    }

    Display* display = nullptr;
    ::Window xWindow = 0;
    HWND handle = nullptr;

private:
    ::Window FindTopLevelHeld(const std::string& title, ::Window except)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        ::Window found = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            return 0;
        for (unsigned i = 0; i < count && !found; ++i)
        {
            char* name = nullptr;
            XWindowAttributes attributes = {};
            if (children[i] != except && XFetchName(display, children[i], &name) && name && title == name &&
                XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                found = children[i];
            if (name)
                XFree(name);
        }
        if (children)
            XFree(children);
        return found;
    }
};

// The two ways a person ends a program's window: Escape, with the keyboard focus given first (without a
// window manager nobody else gives it), and the window manager's close request. Each act answers what went
// wrong, empty when nothing did.
struct EndingInput
{
    const char* what;
    std::function<std::string(XTestInput&)> act;
};

inline std::vector<EndingInput> EndingInputs()
{
    return {{"Escape",
             [](XTestInput& x)
             {
                 x.Focus();
                 if (!x.WaitForFocus())
                     return std::string("the window never got the keyboard focus");
                 x.Tap(XK_Escape);
                 return std::string();
             }},
            {"the close request",
             [](XTestInput& x)
             {
                 x.RequestClose();
                 return std::string();
             }}};
}
} // namespace testing_xinput
