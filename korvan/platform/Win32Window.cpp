// The engine's window on the Win32 window functions.
#include "korvan/platform/Win32Window.h"

#include "korvan/core/Exception.h"
#include "korvan/platform/StaticTables.h"
#include "korvan/platform/WindowProc.h"

namespace Korvan
{

Win32Window::Win32Window(int width, int height, const char* title, bool border)
    : width(width), height(height), handle(nullptr)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);

    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = title;
    windowClass.hIconSm = nullptr;
    // A second window with the same title reuses the class registered for the first.
    if (RegisterClassExA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw Exception(String("Unable to register window class '") + title + "'");

    const DWORD style = border ? WS_POPUP | WS_CAPTION | WS_SYSMENU : WS_POPUP;
    const DWORD exStyle = WS_EX_APPWINDOW;
    RECT outer = {0, 0, width, height};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);

    handle = CreateWindowExA(exStyle, title, title, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                             outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance,
                             nullptr);
    if (!handle)
        throw Exception(String("Unable to create window '") + title + "'");

    WindowRegistry[handle] = this;

    ShowWindow(handle, SW_SHOWNORMAL);
    UpdateWindow(handle);
    SetForegroundWindow(handle);
    SetFocus(handle);
}

Win32Window::Win32Window(HWND handle) : width(0), height(0), handle(handle)
{
    RECT client = {};
    if (GetClientRect(handle, &client))
    {
        width = client.right - client.left;
        height = client.bottom - client.top;
    }
}

Win32Window::~Win32Window()
{
    if (WindowRegistry.ContainsKey(handle))
        WindowRegistry[handle] = nullptr;
    DestroyWindow(handle);
}

int Win32Window::SetPosition(int x, int y)
{
    // Only the position changes: the outer size is the client size plus the frame, so passing the
    // client size here would shrink a bordered window by its frame.
    return SetWindowPos(handle, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void Win32Window::SetTitle(const char* title)
{
    SetWindowTextA(handle, title);
}

} // namespace Korvan
