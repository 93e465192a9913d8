// What a window handle points to: the SDL window behind an HWND, shared by the window, graphics and
// sound parts of the stand-in.
#pragma once

#include "compat/win32/windef.h"

struct SDL_Window;

namespace compat
{
struct WindowObject;

// The SDL window of a handle made by CreateWindowExA, or null for a null or destroyed handle.
SDL_Window* SdlWindowOf(HWND window);
} // namespace compat
