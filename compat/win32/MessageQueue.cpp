// The message queue: PeekMessageA, TranslateMessage, DispatchMessageA and DefWindowProcA, with the
// conversion of SDL's keyboard, mouse, window and quit events into window messages.
#include "compat/win32/MessageQueue.h"
#include "compat/win32/KeyTable.h"
#include "compat/win32/WindowObject.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace compat
{
namespace
{
// Feeds a polling message loop from SDL's event queue. PeekMessageA first pumps all pending SDL
// events through Convert, which updates the held buttons, modifiers and cursor position and queues
// at most one message per event, then hands out the first entry that passes the filter. Each entry
// carries the modifiers of its arrival; Peek remembers those of the input message it returned, and
// Translate reads them, so a key message must be translated before another input message is
// retrieved. The resulting character goes to the front of the queue, and DispatchMessageA passes
// messages to the window's procedure.
struct ButtonRow
{
    Uint8 button;
    UINT flag;
    UINT down; // the up message follows it, then the double click
    // Goes into the high word of wParam, where it tells the two X buttons apart, as they share one
    // message; 0 for the other buttons.
    WORD xButton;
};

const ButtonRow buttonRows[] = {
    {SDL_BUTTON_LEFT, MK_LBUTTON, WM_LBUTTONDOWN, 0},
    {SDL_BUTTON_RIGHT, MK_RBUTTON, WM_RBUTTONDOWN, 0},
    {SDL_BUTTON_MIDDLE, MK_MBUTTON, WM_MBUTTONDOWN, 0},
    {SDL_BUTTON_X1, MK_XBUTTON1, WM_XBUTTONDOWN, XBUTTON1},
    {SDL_BUTTON_X2, MK_XBUTTON2, WM_XBUTTONDOWN, XBUTTON2},
};

const ButtonRow* ButtonOf(Uint8 button)
{
    for (const ButtonRow& row : buttonRows)
        if (row.button == button)
            return &row;
    return nullptr;
}

// SDL's mask and the MK_ flags order the buttons differently, so the bits are mapped row by row:
// the right button is 4 in SDL's state but MK_RBUTTON is 2.
UINT ButtonFlags(Uint32 sdlState)
{
    UINT flags = 0;
    for (const ButtonRow& row : buttonRows)
        if (sdlState & SDL_BUTTON(row.button))
            flags |= row.flag;
    return flags;
}

// Each coordinate is cut to a signed 16-bit half, so points left of or above the origin survive:
// (-5, 10) becomes 0x000AFFFB. Readers must sign-extend the halves.
LPARAM PointParameter(int x, int y)
{
    return MAKELPARAM((WORD)(SHORT)x, (WORD)(SHORT)y);
}

// The ranges take in the character messages and the wheel. WM_QUIT and WM_CLOSE fall outside, so
// retrieving them leaves the remembered modifiers alone.
bool IsInput(UINT message)
{
    return (message >= WM_KEYDOWN && message <= WM_SYSCHAR) ||
           (message >= WM_MOUSEMOVE && message <= WM_XBUTTONDBLCLK);
}

uint16_t ModifierOf(SDL_Scancode scancode)
{
    switch (scancode)
    {
    case SDL_SCANCODE_LSHIFT:
        return KMOD_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
        return KMOD_RSHIFT;
    case SDL_SCANCODE_LCTRL:
        return KMOD_LCTRL;
    case SDL_SCANCODE_RCTRL:
        return KMOD_RCTRL;
    case SDL_SCANCODE_LALT:
        return KMOD_LALT;
    case SDL_SCANCODE_RALT:
        return KMOD_RALT;
    default:
        return 0;
    }
}

POINT ScreenPoint(const WindowObject& window, int x, int y)
{
    int left, top;
    SDL_GetWindowPosition(window.window, &left, &top);
    return POINT{left + x, top + y};
}
} // namespace

MessageQueue& MessageQueue::Instance()
{
    // Never destroyed: windows may be destroyed from static destructors.
    static MessageQueue* queue = new MessageQueue;
    return *queue;
}

// Shift and Control are as the last converted key event left them; mouse events do not refresh
// them. Alt has no flag here.
WPARAM MessageQueue::MouseFlags() const
{
    WPARAM flags = buttons_;
    if (modifiers_ & KMOD_SHIFT)
        flags |= MK_SHIFT;
    if (modifiers_ & KMOD_CTRL)
        flags |= MK_CONTROL;
    return flags;
}

// Stores the present modifiers_ with the message, so Convert must update its state before calling
// this.
void MessageQueue::Add(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time, POINT point)
{
    entries_.push_back(Entry{MSG{window, message, wParam, lParam, time, point}, modifiers_});
}

void MessageQueue::Convert(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_QUIT:
        Add(nullptr, WM_QUIT, 0, 0, event.quit.timestamp, cursor_);
        return;
    case SDL_WINDOWEVENT:
    {
        WindowObject* window = FindWindowObjectBySdlId(event.window.windowID);
        if (!window)
            return;
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            Add(window->handle, WM_CLOSE, 0, 0, event.window.timestamp, cursor_);
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            SetForegroundRecord(window->handle);
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && GetForegroundWindow() == window->handle)
            SetForegroundRecord(nullptr);
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        const SDL_KeyboardEvent& key = event.key;
        const bool down = event.type == SDL_KEYDOWN;
        // The event's own modifier is counted as held while its key is down.
        const uint16_t own = ModifierOf(key.keysym.scancode);
        // Updated before the window and key are looked up, so the state stays right even for key
        // events that queue no message.
        modifiers_ = (uint16_t)(key.keysym.mod & (KMOD_SHIFT | KMOD_CTRL | KMOD_ALT | KMOD_CAPS | KMOD_NUM));
        modifiers_ = down ? (uint16_t)(modifiers_ | own) : (uint16_t)(modifiers_ & ~own);
        WindowObject* window = FindWindowObjectBySdlId(key.windowID);
        KeyInfo info;
        if (!window || !DescribeKey(key.keysym.scancode, key.keysym.sym, modifiers_, info))
            return;
        const bool alt = modifiers_ & KMOD_ALT, control = modifiers_ & KMOD_CTRL;
        // Alt combinations, Alt itself and F10 are system keys, unless Control is held too.
        const bool system = !control && (alt || info.virtualKey == VK_F10 || info.virtualKey == VK_MENU);
        // Bits 0-15 hold the repeat count, 16-23 the scan code, 24 the extended flag, 29 Alt, 30
        // whether the key was down before and 31 a release. For scan code 0x1E a first plain press
        // gives 0x001E0001 and its release 0xC01E0001.
        LPARAM lParam = 1 | ((LPARAM)info.scanCode << 16);
        if (info.extended)
            lParam |= (LPARAM)1 << 24;
        // Releasing the only Alt key has already cleared its modifier: the message is still a
        // system one, through VK_MENU, but without this bit.
        if (system && alt)
            lParam |= (LPARAM)1 << 29;
        if (!down || key.repeat)
            lParam |= (LPARAM)1 << 30;
        if (!down)
            lParam |= (LPARAM)1u << 31;
        const UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
        Add(window->handle, message, (WPARAM)info.virtualKey, (LPARAM)(DWORD)lParam, key.timestamp, cursor_);
        return;
    }
    case SDL_MOUSEMOTION:
    {
        WindowObject* window = FindWindowObjectBySdlId(event.motion.windowID);
        if (!window)
            return;
        // Replaces the whole button state with SDL's, which also corrects it after button events
        // that were dropped for want of a window.
        buttons_ = ButtonFlags(event.motion.state);
        cursor_ = ScreenPoint(*window, event.motion.x, event.motion.y);
        Add(window->handle, WM_MOUSEMOVE, MouseFlags(), PointParameter(event.motion.x, event.motion.y),
            event.motion.timestamp, cursor_);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        const SDL_MouseButtonEvent& button = event.button;
        WindowObject* window = FindWindowObjectBySdlId(button.windowID);
        const ButtonRow* row = ButtonOf(button.button);
        if (!window || !row)
            return;
        UINT message = row->down;
        if (button.state == SDL_PRESSED)
        {
            // Changed before MouseFlags is read: a press reports its own button as held, a release
            // does not.
            buttons_ |= row->flag;
            // SDL keeps counting quick clicks, so only even counts are double clicks: four in a
            // row give down, double, down, double.
            if ((window->classStyle & CS_DBLCLKS) && button.clicks >= 2 && button.clicks % 2 == 0)
                message = row->down + 2;
        }
        else
        {
            buttons_ &= ~row->flag;
            message = row->down + 1;
        }
        cursor_ = ScreenPoint(*window, button.x, button.y);
        Add(window->handle, message, MAKEWPARAM(MouseFlags(), row->xButton),
            PointParameter(button.x, button.y), button.timestamp, cursor_);
        return;
    }
    case SDL_MOUSEWHEEL:
    {
        const SDL_MouseWheelEvent& wheel = event.wheel;
        WindowObject* window = FindWindowObjectBySdlId(wheel.windowID);
        if (!window || wheel.y == 0)
            return;
        // SDL reverses the sign for a flipped wheel; this turns it back. A step of -1 then becomes
        // -120, or 0xFF88 in the high word.
        const int steps = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
        // The wheel message carries the cursor in screen coordinates.
        cursor_ = ScreenPoint(*window, wheel.mouseX, wheel.mouseY);
        Add(window->handle, WM_MOUSEWHEEL, MAKEWPARAM(MouseFlags(), (WORD)(SHORT)(steps * WHEEL_DELTA)),
            PointParameter(cursor_.x, cursor_.y), wheel.timestamp, cursor_);
        return;
    }
    default:
        return;
    }
}

// Does nothing until SDL's video is initialised, so a message loop may run earlier and just finds
// what is queued.
void MessageQueue::Pump()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Convert(event);
}

bool MessageQueue::Peek(MSG& message, HWND window, UINT first, UINT last, bool remove)
{
    // A window of -1 selects only messages without a window. WM_QUIT passes the window and range
    // filters alike, so a narrow filter cannot hide it; 0, 0 admits every message number.
    auto matches = [&](const MSG& candidate)
    {
        if (window == (HWND)(intptr_t)-1
                ? candidate.hwnd != nullptr
                : (window && candidate.hwnd != window && candidate.message != WM_QUIT))
            return false;
        return (first == 0 && last == 0) || candidate.message == WM_QUIT ||
               (candidate.message >= first && candidate.message <= last);
    };
    auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return matches(e.message); });
    if (found == entries_.end())
        return false;
    message = found->message;
    // Happens even when the message stays queued. A Shift release that was pumped meanwhile does
    // not change the character of an earlier press.
    if (IsInput(message.message))
        retrievedModifiers_ = found->modifiers;
    if (remove)
        entries_.erase(found);
    return true;
}

// True for every key message, releases and keys without a character included; it does not tell
// whether a character was queued.
bool MessageQueue::Translate(const MSG& message)
{
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN && message.message != WM_KEYUP &&
        message.message != WM_SYSKEYUP)
        return false;
    if (message.message == WM_KEYUP || message.message == WM_SYSKEYUP)
        return true;
    const BYTE scanCode = (BYTE)((message.lParam >> 16) & 0xff);
    const bool extended = (message.lParam >> 24) & 1;
    const int character = CharacterOf((int)message.wParam, scanCode, extended, retrievedModifiers_);
    if (character >= 0)
    {
        const UINT kind = message.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
        // In front, so the character is retrieved before a release of the key that is already
        // queued. It carries the same modifiers because Peek counts it as input and would
        // otherwise change the remembered ones.
        entries_.push_front(
            Entry{MSG{message.hwnd, kind, (WPARAM)character, message.lParam, message.time, message.pt},
                  retrievedModifiers_});
    }
    return true;
}

// Keeps the order of the rest. WM_QUIT is queued with a null window and so outlives any window's
// messages.
void MessageQueue::Forget(HWND window)
{
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [window](const Entry& e) { return e.message.hwnd == window; }),
                   entries_.end());
}
} // namespace compat

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT remove)
{
    if (!message)
        return FALSE;
    compat::MessageQueue& queue = compat::MessageQueue::Instance();
    queue.Pump();
    return queue.Peek(*message, window, first, last, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* message)
{
    return message && compat::MessageQueue::Instance().Translate(*message) ? TRUE : FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* message)
{
    if (!message)
        return 0;
    compat::WindowObject* window = compat::FindWindowObject(message->hwnd);
    if (!window)
        return 0;
    // The procedure may destroy the window, so the window object must not be used after this call.
    return window->procedure(message->hwnd, message->message, message->wParam, message->lParam);
}

// Destroying the window on WM_CLOSE is the only default action; a procedure that wants to keep its
// window open must handle that message itself.
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        DestroyWindow(window);
    return 0;
}
