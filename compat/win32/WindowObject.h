// What a window handle points to: the SDL window behind an HWND, shared by the window, graphics and
// sound parts of the stand-in.
#pragma once

#include "compat/win32/windef.h"
#include "compat/win32/winuser.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;

namespace compat
{
struct WindowObject
{
    HWND handle = nullptr;
    SDL_Window* window = nullptr;
    uint32_t sdlId = 0;
    WNDPROC procedure = nullptr;
    UINT classStyle = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    bool destroying = false;
    // Told just before the SDL window goes, once the handle no longer leads to it: SDL leaves a GL context
    // that is current on a window it destroys current on nothing, so its holder moves it elsewhere here.
    std::vector<std::pair<const void*, std::function<void()>>> going;
};

// The SDL window of a handle made by CreateWindowExA, or null for a null or destroyed handle.
SDL_Window* SdlWindowOf(HWND window);

// The live window of a handle, or null. Handles are never reused, so a stale one stays invalid.
WindowObject* FindWindowObject(HWND window);
// The live window with this SDL window id, or null.
WindowObject* FindWindowObjectBySdlId(uint32_t sdlId);

// The live, shown window whose client area holds the screen point, or null.
WindowObject* FindWindowObjectAt(int x, int y);

// Calls going just before DestroyWindow destroys the window's SDL window, unless ForgetWindowGoing with the
// same owner came first; false for a handle that is not a live window.
bool WatchWindowGoing(HWND window, const void* owner, std::function<void()> going);
void ForgetWindowGoing(HWND window, const void* owner);

// Dialogs and their controls (on GTK) have handles of their own; SetWindowTextA reaches them here.
bool IsDialogHandle(HWND window);
BOOL SetDialogWindowText(HWND window, LPCSTR text);

// Starts SDL's video subsystem once, with the hints the stand-in needs; false when it cannot start.
bool StartVideo();

// Records the window that the window system reports as focused (null: none of ours) as the
// foreground and focus window.
void SetForegroundRecord(HWND window);
} // namespace compat
