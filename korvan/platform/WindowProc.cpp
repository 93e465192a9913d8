// The window procedure shared by every engine window, and the record of a window the user closed.
#include "korvan/platform/WindowProc.h"

#include "korvan/input/Context.h"
#include "korvan/platform/StaticTables.h"
#include "korvan/platform/TranslateVirtualKey.h"

namespace Korvan
{

HWND ClosedWindow = nullptr;

namespace
{
struct MouseMessage
{
    UINT message;
    int buttons;
    Input::MouseEventKind kind;
};

// The button messages with the single button each names; moves, the wheel and the X buttons read their
// buttons from wParam.
const MouseMessage mouseMessages[] = {
    {WM_LBUTTONDOWN, Input::MouseButtonLeft, Input::MouseEventDown},
    {WM_LBUTTONUP, Input::MouseButtonLeft, Input::MouseEventUp},
    {WM_LBUTTONDBLCLK, Input::MouseButtonLeft, Input::MouseEventDoubleClick},
    {WM_RBUTTONDOWN, Input::MouseButtonRight, Input::MouseEventDown},
    {WM_RBUTTONUP, Input::MouseButtonRight, Input::MouseEventUp},
    {WM_RBUTTONDBLCLK, Input::MouseButtonRight, Input::MouseEventDoubleClick},
    {WM_MBUTTONDOWN, Input::MouseButtonMiddle, Input::MouseEventDown},
    {WM_MBUTTONUP, Input::MouseButtonMiddle, Input::MouseEventUp},
    {WM_MBUTTONDBLCLK, Input::MouseButtonMiddle, Input::MouseEventDoubleClick},
    {WM_MOUSEMOVE, 0, Input::MouseEventMove},
    {WM_MOUSEWHEEL, 0, Input::MouseEventWheel},
    {WM_XBUTTONDOWN, 0, Input::MouseEventDown},
    {WM_XBUTTONUP, 0, Input::MouseEventUp},
};

const MouseMessage* FindMouseMessage(UINT message)
{
    for (const MouseMessage& entry : mouseMessages)
        if (entry.message == message)
            return &entry;
    return nullptr;
}

int MoveButtons(WPARAM wParam)
{
    int buttons = 0;
    if (wParam & MK_LBUTTON)
        buttons |= Input::MouseButtonLeft;
    if (wParam & MK_RBUTTON)
        buttons |= Input::MouseButtonRight;
    if (wParam & MK_MBUTTON)
        buttons |= Input::MouseButtonMiddle;
    return buttons;
}

void PostMouse(Input::Context* context, HWND handle, const MouseMessage& entry, WPARAM wParam, LPARAM lParam)
{
    Input::MouseEvent event = {};
    event.buttons = entry.buttons;
    // Signed, so that a drag past the left or top edge of the client area gives negative coordinates.
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    event.wheel = 0;
    event.kind = entry.kind;
    switch (entry.message)
    {
    case WM_MOUSEMOVE:
        event.buttons = MoveButtons(wParam);
        break;
    case WM_MOUSEWHEEL:
        event.wheel = GET_WHEEL_DELTA_WPARAM(wParam);
        // The wheel message alone carries screen coordinates; every event carries client ones.
        ScreenToClient(handle, &point);
        break;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
        event.buttons = 4 << GET_XBUTTON_WPARAM(wParam);
        break;
    default:
        break;
    }
    event.x = point.x;
    event.y = point.y;
    event.reserved0 = 0;
    event.reserved1 = 0;
    context->PostMouseEvent(event);
}
} // namespace

LRESULT CALLBACK WindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Get-or-insert: a handle seen for the first time gains an entry without a context.
    Input::Context* context = InputContextRegistry[handle];
    switch (message)
    {
    case WM_CLOSE:
        ClosedWindow = handle;
        break;
    case WM_KEYDOWN:
        if (context)
            context->PostKeyEvent(TranslateVirtualKey((int)wParam), Input::KeyEventDown);
        break;
    case WM_KEYUP:
        if (context)
            context->PostKeyEvent(TranslateVirtualKey((int)wParam), Input::KeyEventUp);
        break;
    case WM_CHAR:
        if (context)
            context->PostKeyEvent((int)wParam, Input::KeyEventCharacter);
        break;
    default:
        if (const MouseMessage* entry = FindMouseMessage(message))
        {
            if (context)
                PostMouse(context, handle, *entry, wParam, lParam);
            if (message == WM_XBUTTONDOWN || message == WM_XBUTTONUP)
                return 1;
        }
        break;
    }
    return DefWindowProcA(handle, message, wParam, lParam);
}

} // namespace Korvan
