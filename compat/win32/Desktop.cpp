// The desktop side of user32: the module handle, the predefined icons and cursors, the cursor's display
// counter and position, the system metrics and the display modes of the primary display.
#include "compat/win32/ModuleResources.h"
#include "compat/win32/WindowClass.h"
#include "compat/win32/WindowObject.h"
#include "compat/win32/winbase.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// The executable's module; any non-null value serves, as nothing is loaded from it.
const HMODULE executableModule = (HMODULE)(uintptr_t)0x400000;

int cursorCounter = 0;

bool IsResourceId(LPCSTR name)
{
    return ((uintptr_t)name >> 16) == 0;
}

// The system's predefined icons and cursors are handles named after their identifiers.
template <class Handle> Handle LoadPredefined(HINSTANCE instance, LPCSTR name, int first, int last, int base)
{
    const int id = (int)(uintptr_t)name;
    if (instance || !name || !IsResourceId(name) || id < first || id > last)
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return (Handle)(uintptr_t)(base + id);
}

// A display without a size (SDL's offscreen driver reports 0 x 0) has no modes.
bool ModeOf(DWORD index, SDL_DisplayMode& mode)
{
    bool found = false;
    if (index == ENUM_CURRENT_SETTINGS)
        found = SDL_GetCurrentDisplayMode(0, &mode) == 0;
    else if (index == ENUM_REGISTRY_SETTINGS)
        found = SDL_GetDesktopDisplayMode(0, &mode) == 0;
    else
    {
        // SDL lists the largest mode first; Windows lists the smallest first.
        const int count = SDL_GetNumDisplayModes(0);
        found =
            index < (DWORD)std::max(count, 0) && SDL_GetDisplayMode(0, count - 1 - (int)index, &mode) == 0;
    }
    return found && mode.w > 0 && mode.h > 0;
}
} // namespace

HMODULE WINAPI GetModuleHandleA(LPCSTR name)
{
    if (name)
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return executableModule;
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name)
{
    // An icon of the executable's resources is its table entry.
    if (instance && name && IsResourceId(name))
        if (const compat::ResourcePicture* icon = compat::FindIcon(instance, (int)(uintptr_t)name))
            return (HICON)icon;
    return LoadPredefined<HICON>(instance, name, 32512, 32517, 0x20000);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    return LoadPredefined<HCURSOR>(instance, name, 32512, 32651, 0x30000);
}

int WINAPI ShowCursor(BOOL show)
{
    cursorCounter += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursorCounter;
}

BOOL WINAPI SetCursorPos(int x, int y)
{
    if (!compat::StartVideo())
        return FALSE;
    if (SDL_WarpMouseGlobal(x, y) == 0)
        return TRUE;
    // Drivers without a global cursor (offscreen) have no cursor to move: the window under the point
    // is told of the move as a real one would be.
    if (compat::WindowObject* window = compat::FindWindowObjectAt(x, y))
    {
        int left, top;
        SDL_GetWindowPosition(window->window, &left, &top);
        SDL_Event event = {};
        event.type = SDL_MOUSEMOTION;
        event.motion.timestamp = SDL_GetTicks();
        event.motion.windowID = window->sdlId;
        event.motion.state = SDL_GetMouseState(nullptr, nullptr);
        event.motion.x = x - left;
        event.motion.y = y - top;
        return SDL_PushEvent(&event) == 1 ? TRUE : FALSE;
    }
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

int WINAPI GetSystemMetrics(int index)
{
    switch (index)
    {
    case SM_CXSCREEN:
    case SM_CYSCREEN:
    {
        SDL_DisplayMode mode;
        if (!compat::StartVideo() || SDL_GetCurrentDisplayMode(0, &mode) != 0)
            return 0;
        return index == SM_CXSCREEN ? mode.w : mode.h;
    }
    case SM_CYCAPTION:
        return compat::FrameOf(WS_CAPTION, 0, false).top - compat::FrameOf(WS_CAPTION, 0, false).left;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return compat::FrameOf(WS_BORDER, 0, false).left;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME:
        return compat::FrameOf(WS_DLGFRAME, 0, false).left;
    case SM_CXSIZEFRAME:
    case SM_CYSIZEFRAME:
        return compat::FrameOf(WS_THICKFRAME, 0, false).left;
    default:
        return 0;
    }
}

BOOL WINAPI EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeIndex, DEVMODEA* mode)
{
    SDL_DisplayMode display;
    if (deviceName || !mode || !compat::StartVideo() || !ModeOf(modeIndex, display))
        return FALSE;
    const WORD size = mode->dmSize;
    std::memset(mode, 0, sizeof *mode);
    mode->dmSize = size ? size : (WORD)sizeof *mode;
    std::snprintf((char*)mode->dmDeviceName, sizeof mode->dmDeviceName, "\\\\.\\DISPLAY1");
    mode->dmFields =
        DM_POSITION | DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
    mode->dmBitsPerPel = SDL_BYTESPERPIXEL(display.format) * 8;
    mode->dmPelsWidth = (DWORD)display.w;
    mode->dmPelsHeight = (DWORD)display.h;
    mode->dmDisplayFrequency = (DWORD)display.refresh_rate;
    return TRUE;
}
