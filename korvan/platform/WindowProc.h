// The window procedure shared by every engine window, and the record of a window the user closed.
#pragma once

#include "compat/win32/windows.h"

namespace Korvan
{

// Turns key, character and mouse messages into engine events for the input context registered for the
// window, and records close requests in ClosedWindow.
LRESULT CALLBACK WindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

// The last window that received a close request, null at start; the graphics device's present reports
// its own window closed once and clears the record.
extern HWND ClosedWindow;

} // namespace Korvan
