// The engine's one top-level window: its abstract interface and the factory of the native one.
#pragma once

#include "compat/win32/windows.h"
#include "korvan/core/Object.h"
#include "korvan/core/String.h"

namespace Korvan
{

class Window : public Object
{
public:
    // A new native window of the given client size, shown and in the foreground; the title also names
    // its window class. The caller holds the creation reference. Throws when the window cannot be made.
    static Window* Create(int width, int height, String title, bool border);

    virtual ~Window();

    // Moves the window's outer top-left corner to (x, y) in screen coordinates, keeping its size;
    // returns the platform's result (non-zero on success).
    virtual int SetPosition(int x, int y) = 0;
    virtual void SetTitle(const char* title) = 0;
    // The graphics, sound and input devices create themselves on this handle.
    virtual HWND GetHandle() = 0;
    // The client size.
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
};

} // namespace Korvan
