// Keys as Windows names them: SDL scancodes to virtual-key codes and PC scan codes, and the characters
// that TranslateMessage makes of them.
#pragma once

#include "compat/win32/windef.h"

#include <cstdint>

namespace compat
{
struct KeyInfo
{
    int virtualKey = 0;
    BYTE scanCode = 0;
    bool extended = false;
};

// The virtual key of an SDL key (scancode, keycode, SDL_Keymod); false for keys Windows has no code for.
bool DescribeKey(int scancode, int keycode, uint16_t modifiers, KeyInfo& info);

// The character a key press makes with these modifiers (SDL_Keymod), or -1 when it makes none. The key
// is the scan code and extended flag of a key message; the active SDL keyboard layout gives the
// unshifted character.
int CharacterOf(int virtualKey, BYTE scanCode, bool extended, uint16_t modifiers);
} // namespace compat
