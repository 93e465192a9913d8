// Registered window classes: the procedure and class styles that CreateWindowExA gives each window.
#pragma once

#include "compat/win32/winuser.h"

#include <string>

namespace compat
{
struct WindowClass
{
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC procedure = nullptr;
};

// The class of a name (ASCII case ignored) or of an atom given as MAKEINTATOM, or null.
const WindowClass* FindWindowClass(LPCSTR name);

// The frame thickness around the client area for a window style: left, top, right and bottom.
RECT FrameOf(DWORD style, DWORD exStyle, bool menu);
} // namespace compat
