// Windows on SDL: CreateWindowExA, DestroyWindow, showing, focus, placement and the rectangles, and
// the table that maps handles to SDL windows.
#include "compat/win32/WindowObject.h"
#include "compat/win32/MessageQueue.h"
#include "compat/win32/WindowClass.h"
#include "compat/win32/winbase.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <map>

namespace compat
{
namespace
{
// Owns the window objects from CreateWindowExA to DestroyWindow. Foreground and focus are records
// kept by the calls here, not answers from SDL.
struct WindowTable
{
    std::map<uintptr_t, WindowObject*> windows;
    // Handles go up by 2 and are not used again, so a stale one finds nothing instead of a newer
    // window.
    uintptr_t next = 0x10000;
    HWND foreground = nullptr;
    HWND focus = nullptr;
};

// Never destroyed: handles may still be used by static destructors.
WindowTable& Table()
{
    static WindowTable* table = new WindowTable;
    return *table;
}

// The lookup for the API calls, which sets the last error for an unknown handle; FindWindowObject
// leaves it alone.
WindowObject* Find(HWND window)
{
    WindowObject* object = FindWindowObject(window);
    if (!object)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return object;
}

RECT FrameOfWindow(const WindowObject& object)
{
    return FrameOf(object.style, object.exStyle, false);
}
} // namespace

bool StartVideo()
{
    // Makes repeated calls cheap. If video was already started elsewhere, the hints and the GL
    // load below are skipped too.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    // The close button sends WM_CLOSE only; SDL's quit event stays for a real quit request.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that activates a window is delivered to it, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // Characters come from TranslateMessage, not from an input method.
    SDL_StopTextInput();
    // SDL unloads the GL driver with the last GL window; it stays loaded for the process instead, so
    // that a later window does not load it again (and its allocations stay attributable).
    SDL_GL_LoadLibrary(nullptr);
    return true;
}

WindowObject* FindWindowObject(HWND window)
{
    auto& windows = Table().windows;
    auto found = windows.find((uintptr_t)window);
    return found == windows.end() ? nullptr : found->second;
}

WindowObject* FindWindowObjectBySdlId(uint32_t sdlId)
{
    for (const auto& entry : Table().windows)
        if (entry.second->sdlId == sdlId)
            return entry.second;
    return nullptr;
}

// Takes screen coordinates and tests the client area of shown windows, right and bottom edges
// excluded: a window at 100 with a width of 640 covers 100 to 739. Where windows overlap, the one
// with the lowest handle is returned, whatever the stacking.
WindowObject* FindWindowObjectAt(int x, int y)
{
    for (const auto& entry : Table().windows)
    {
        SDL_Window* window = entry.second->window;
        int left, top, width, height;
        SDL_GetWindowPosition(window, &left, &top);
        SDL_GetWindowSize(window, &width, &height);
        if ((SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) && x >= left && y >= top && x < left + width &&
            y < top + height)
            return entry.second;
    }
    return nullptr;
}

SDL_Window* SdlWindowOf(HWND window)
{
    WindowObject* object = FindWindowObject(window);
    return object ? object->window : nullptr;
}

// The owner is only a key for ForgetWindowGoing. The callback runs in DestroyWindow when the
// handle is already unknown but the SDL window still exists, so it must keep whatever pointers it
// needs instead of looking them up.
bool WatchWindowGoing(HWND window, const void* owner, std::function<void()> going)
{
    WindowObject* object = FindWindowObject(window);
    if (!object)
        return false;
    object->going.emplace_back(owner, std::move(going));
    return true;
}

void ForgetWindowGoing(HWND window, const void* owner)
{
    // Drops all entries of the owner. Called from within a going callback it finds no window, and
    // so does not disturb the list being walked.
    if (WindowObject* object = FindWindowObject(window))
        object->going.erase(std::remove_if(object->going.begin(), object->going.end(),
                                           [owner](const auto& entry) { return entry.first == owner; }),
                            object->going.end());
}

// Only notes a change in both records. SetForegroundWindow, by contrast, raises the window and
// leaves the focus record as it was.
void SetForegroundRecord(HWND window)
{
    WindowTable& table = Table();
    table.foreground = window;
    table.focus = window;
}
} // namespace compat

using compat::WindowObject;

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE, LPVOID)
{
    const compat::WindowClass* windowClass = compat::FindWindowClass(className);
    if (!windowClass)
    {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // Top-level windows only: children and owned windows are refused before video is started.
    if ((style & WS_CHILD) || parent)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (!compat::StartVideo())
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }

    // The caller gives the outer size, SDL wants the client area. 800 by 600 with a sizing frame
    // and caption, without a menu, loses 16 and 39 and becomes 784 by 561.
    const RECT frame = compat::FrameOf(style, exStyle, menu != nullptr);
    const int frameWidth = frame.left + frame.right, frameHeight = frame.top + frame.bottom;
    int clientWidth = 640, clientHeight = 480;
    // A default width makes the height default as well. The sizes chosen for it are those of the
    // client area, so no frame is taken off.
    if (width != CW_USEDEFAULT)
    {
        clientWidth = std::max(1, width - frameWidth);
        clientHeight = std::max(1, height - frameHeight);
    }
    // x alone decides on a default position. Otherwise the frame is added, as SDL places the
    // client area: 100, 100 becomes 108, 131 with the frame above.
    const int left = x == CW_USEDEFAULT ? (int)SDL_WINDOWPOS_UNDEFINED : x + frame.left;
    const int top = x == CW_USEDEFAULT ? (int)SDL_WINDOWPOS_UNDEFINED : y + frame.top;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    // WS_BORDER is one of the caption bits, so a window with just a border keeps its decorations.
    if ((style & (WS_CAPTION | WS_THICKFRAME)) == 0)
        flags |= SDL_WINDOW_BORDERLESS;
    if (style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* window =
        SDL_CreateWindow(windowName ? windowName : "", left, top, clientWidth, clientHeight, flags);
    if (!window)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (exStyle & WS_EX_TOPMOST)
        SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);

    auto& table = compat::Table();
    WindowObject* object = new WindowObject;
    // The handle is a number from the table, not a pointer to the object; it can be checked
    // without touching freed memory.
    object->handle = (HWND)table.next;
    table.next += 2;
    object->window = window;
    object->sdlId = SDL_GetWindowID(window);
    object->procedure = windowClass->procedure;
    object->classStyle = windowClass->style;
    object->style = style;
    object->exStyle = exStyle;
    table.windows[(uintptr_t)object->handle] = object;
    // Shown last, when the table can already resolve the handle and the SDL id.
    if (style & WS_VISIBLE)
        SDL_ShowWindow(window);
    return object->handle;
}

BOOL WINAPI DestroyWindow(HWND window)
{
    WindowObject* object = compat::Find(window);
    if (!object)
        return FALSE;
    // The WM_DESTROY handler may call DestroyWindow again; that inner call succeeds and the outer
    // one does the work.
    if (object->destroying)
        return TRUE;
    object->destroying = true;
    // Sent while the handle is still in the table, so the procedure can use the window one last
    // time.
    object->procedure(window, WM_DESTROY, 0, 0);

    auto& table = compat::Table();
    // From here on the handle is unknown to every lookup, also for the going callbacks below.
    table.windows.erase((uintptr_t)window);
    if (table.foreground == window)
        table.foreground = nullptr;
    if (table.focus == window)
        table.focus = nullptr;
    compat::MessageQueue::Instance().Forget(window);
    // Before SDL_DestroyWindow, so that whoever uses the SDL window can let go of it while it
    // exists.
    for (const auto& entry : object->going)
        entry.second();
    SDL_DestroyWindow(object->window);
    delete object;
    return TRUE;
}

BOOL WINAPI IsWindow(HWND window)
{
    return compat::FindWindowObject(window) ? TRUE : FALSE;
}

BOOL WINAPI ShowWindow(HWND window, int command)
{
    WindowObject* object = compat::Find(window);
    if (!object)
        return FALSE;
    // Read before the switch changes it. The result is the earlier visibility, not success: FALSE
    // also comes back for a window that was hidden.
    const BOOL wasVisible = (SDL_GetWindowFlags(object->window) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
    switch (command)
    {
    case SW_HIDE:
        SDL_HideWindow(object->window);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        // Windows are created hidden, so the minimized, maximized and restored states each show
        // the window first.
        SDL_ShowWindow(object->window);
        SDL_MinimizeWindow(object->window);
        break;
    case SW_SHOWMAXIMIZED:
        SDL_ShowWindow(object->window);
        SDL_MaximizeWindow(object->window);
        break;
    case SW_RESTORE:
        SDL_ShowWindow(object->window);
        SDL_RestoreWindow(object->window);
        break;
    // Any other command shows the window without asking for another size state.
    default:
        SDL_ShowWindow(object->window);
        break;
    }
    return wasVisible;
}

BOOL WINAPI UpdateWindow(HWND window)
{
    // Nothing is painted and no message is sent; only the handle is checked.
    return compat::Find(window) ? TRUE : FALSE;
}

BOOL WINAPI SetForegroundWindow(HWND window)
{
    WindowObject* object = compat::Find(window);
    if (!object)
        return FALSE;
    SDL_RaiseWindow(object->window);
    compat::Table().foreground = window;
    return TRUE;
}

HWND WINAPI GetForegroundWindow()
{
    return compat::Table().foreground;
}

HWND WINAPI SetFocus(HWND window)
{
    auto& table = compat::Table();
    const HWND previous = table.focus;
    // Null clears the record and leaves SDL's focus where it is. A null result can mean no earlier
    // focus or an unknown handle; the latter sets the last error.
    if (!window)
    {
        table.focus = nullptr;
        return previous;
    }
    WindowObject* object = compat::Find(window);
    if (!object)
        return nullptr;
    // Not every video driver can move the keyboard focus; the record is kept either way.
    SDL_SetWindowInputFocus(object->window);
    table.focus = window;
    return previous;
}

BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    WindowObject* object = compat::Find(window);
    if (!object)
        return FALSE;
    // Size and position are those of the outer window, turned into SDL's client values as at
    // creation, with at least one pixel each way.
    const RECT frame = compat::FrameOfWindow(*object);
    if (!(flags & SWP_NOSIZE))
        SDL_SetWindowSize(object->window, std::max(1, width - (int)(frame.left + frame.right)),
                          std::max(1, height - (int)(frame.top + frame.bottom)));
    if (!(flags & SWP_NOMOVE))
        SDL_SetWindowPosition(object->window, x + frame.left, y + frame.top);
    // Only the two topmost values have an effect; any other insertAfter leaves the stacking
    // unchanged.
    if (!(flags & SWP_NOZORDER))
    {
        if (insertAfter == HWND_TOPMOST)
            SDL_SetWindowAlwaysOnTop(object->window, SDL_TRUE);
        else if (insertAfter == HWND_NOTOPMOST)
            SDL_SetWindowAlwaysOnTop(object->window, SDL_FALSE);
    }
    if (flags & SWP_SHOWWINDOW)
        SDL_ShowWindow(object->window);
    // After the show, so with both flags set the window ends up hidden.
    if (flags & SWP_HIDEWINDOW)
        SDL_HideWindow(object->window);
    return TRUE;
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text)
{
    // Asked first, because Find knows only the windows in the table and would report a dialog's
    // handle as invalid.
    if (compat::IsDialogHandle(window))
        return compat::SetDialogWindowText(window, text);
    WindowObject* object = compat::Find(window);
    if (!object)
        return FALSE;
    SDL_SetWindowTitle(object->window, text ? text : "");
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect)
{
    WindowObject* object = compat::Find(window);
    if (!object || !rect)
        return FALSE;
    int x, y, width, height;
    SDL_GetWindowPosition(object->window, &x, &y);
    SDL_GetWindowSize(object->window, &width, &height);
    // Puts the frame back around SDL's client area: 784 by 561 at 108, 131 with a sizing frame and
    // caption is 100, 100, 900, 700.
    const RECT frame = compat::FrameOfWindow(*object);
    *rect = {x - frame.left, y - frame.top, x + width + frame.right, y + height + frame.bottom};
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect)
{
    WindowObject* object = compat::Find(window);
    if (!object || !rect)
        return FALSE;
    int width, height;
    // SDL's size is already the client area, so no frame comes into it and the origin is 0, 0.
    SDL_GetWindowSize(object->window, &width, &height);
    *rect = {0, 0, width, height};
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND window, LPPOINT point)
{
    WindowObject* object = compat::Find(window);
    if (!object || !point)
        return FALSE;
    int x, y;
    // SDL's position is the client area's corner, so no frame is added. With the window at 108,
    // 131 the point 10, 10 becomes 118, 141.
    SDL_GetWindowPosition(object->window, &x, &y);
    point->x += x;
    point->y += y;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND window, LPPOINT point)
{
    WindowObject* object = compat::Find(window);
    if (!object || !point)
        return FALSE;
    int x, y;
    SDL_GetWindowPosition(object->window, &x, &y);
    // The inverse of ClientToScreen. Points left of or above the client area become negative.
    point->x -= x;
    point->y -= y;
    return TRUE;
}
