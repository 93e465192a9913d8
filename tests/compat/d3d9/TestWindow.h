// Windows for the graphics tests and benchmarks, made with CreateWindowExA as the engine makes its own.
#pragma once

#include "compat/win32/windows.h"

// A hidden borderless window of the given client size whose procedure is the default one.
inline HWND MakeTestWindow(int width, int height)
{
    static const char* const kClass = "D3D9TestWindow";
    static bool registered = false;
    if (!registered)
    {
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kClass;
        registered = RegisterClassExA(&windowClass) != 0;
    }
    return CreateWindowExA(0, kClass, "test", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}
