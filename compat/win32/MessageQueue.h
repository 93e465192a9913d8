// The thread's message queue: SDL events turned into the messages Windows would send for the same
// input, plus the characters that TranslateMessage queues.
#pragma once

#include "compat/win32/winuser.h"

#include <deque>

union SDL_Event;

namespace compat
{
class MessageQueue
{
public:
    static MessageQueue& Instance();

    // Moves every pending SDL event into the queue as messages.
    void Pump();
    // The first message matching the filter; removed when remove is set.
    bool Peek(MSG& message, HWND window, UINT first, UINT last, bool remove);
    // Queues the character of a key-down message in front of everything else.
    bool Translate(const MSG& message);
    // Drops the messages of a destroyed window.
    void Forget(HWND window);

private:
    struct Entry
    {
        MSG message;
        // The modifier keys (SDL_Keymod) held when the input arrived.
        uint16_t modifiers;
    };

    void Convert(const SDL_Event& event);
    void Add(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time, POINT point);
    WPARAM MouseFlags() const;

    std::deque<Entry> entries_;
    // Input state as converted so far: buttons held (MK_ flags), modifiers, the last cursor position.
    UINT buttons_ = 0;
    uint16_t modifiers_ = 0;
    POINT cursor_ = {0, 0};
    // Modifiers of the input message retrieved last, which TranslateMessage reads as Windows reads
    // the thread's keyboard state.
    uint16_t retrievedModifiers_ = 0;
};
} // namespace compat
