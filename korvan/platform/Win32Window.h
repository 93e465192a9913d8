// The engine's window on the Win32 window functions.
#pragma once

#include "korvan/platform/Window.h"

namespace Korvan
{

class Win32Window : public Window
{
public:
    // Registers a window class named after the title (a class of that name registered before is
    // reused), creates the window with the client size asked for, enters it into the window registry
    // and shows it. Throws when the class cannot be registered or the window cannot be created.
    Win32Window(int width, int height, const char* title, bool border);
    // Wraps a window made elsewhere; it does not enter the window registry. Its size is the current
    // client size.
    explicit Win32Window(HWND handle);
    // Clears the registry entry, then destroys the window (a window already destroyed by a close
    // request is left as it is).
    virtual ~Win32Window();

    int SetPosition(int x, int y) override;
    void SetTitle(const char* title) override;
    HWND GetHandle() override { return handle; }
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }

private:
    int width;
    int height;
    HWND handle;
};

} // namespace Korvan
