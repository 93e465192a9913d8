// The key table: one row per SDL scancode with its virtual key and PC scan code, and the character
// rules of a US-style keyboard (shift, caps lock, control codes).
#include "compat/win32/KeyTable.h"
#include "compat/win32/winuser.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace compat
{
namespace
{
// Translates SDL keys into Windows-style key data and then into characters, using linear searches
// of one constant table. DescribeKey goes from an SDL scancode to a virtual key, a scan code and
// an extended flag. CharacterOf takes such values, settles fixed keys by virtual key alone, and
// for the rest finds the row again by scan code and flag, asks SDL for that key's character in the
// current layout and applies the modifiers. Nothing is remembered between calls, so the caller
// passes the modifier state each time.
struct KeyRow
{
    SDL_Scancode scancode;
    // Letters and digits use their upper-case ASCII codes, other keys the VK_ constants.
    int virtualKey;
    BYTE scanCode;
    // Separates keys that share a scan code: 0x47 is Home when extended and keypad 7 when not,
    // 0x1C is keypad Enter or Return.
    bool extended;
    // The virtual key while Num Lock is off (keypad keys only).
    int withoutNumLock;
};

// Order matters where two rows have the same scan code and flag: BACKSLASH and NONUSHASH are both
// 0x2B, not extended, so a search by scan code stops at BACKSLASH.
const KeyRow keyRows[] = {
    {SDL_SCANCODE_A, 'A', 0x1E, false, 0},
    {SDL_SCANCODE_B, 'B', 0x30, false, 0},
    {SDL_SCANCODE_C, 'C', 0x2E, false, 0},
    {SDL_SCANCODE_D, 'D', 0x20, false, 0},
    {SDL_SCANCODE_E, 'E', 0x12, false, 0},
    {SDL_SCANCODE_F, 'F', 0x21, false, 0},
    {SDL_SCANCODE_G, 'G', 0x22, false, 0},
    {SDL_SCANCODE_H, 'H', 0x23, false, 0},
    {SDL_SCANCODE_I, 'I', 0x17, false, 0},
    {SDL_SCANCODE_J, 'J', 0x24, false, 0},
    {SDL_SCANCODE_K, 'K', 0x25, false, 0},
    {SDL_SCANCODE_L, 'L', 0x26, false, 0},
    {SDL_SCANCODE_M, 'M', 0x32, false, 0},
    {SDL_SCANCODE_N, 'N', 0x31, false, 0},
    {SDL_SCANCODE_O, 'O', 0x18, false, 0},
    {SDL_SCANCODE_P, 'P', 0x19, false, 0},
    {SDL_SCANCODE_Q, 'Q', 0x10, false, 0},
    {SDL_SCANCODE_R, 'R', 0x13, false, 0},
    {SDL_SCANCODE_S, 'S', 0x1F, false, 0},
    {SDL_SCANCODE_T, 'T', 0x14, false, 0},
    {SDL_SCANCODE_U, 'U', 0x16, false, 0},
    {SDL_SCANCODE_V, 'V', 0x2F, false, 0},
    {SDL_SCANCODE_W, 'W', 0x11, false, 0},
    {SDL_SCANCODE_X, 'X', 0x2D, false, 0},
    {SDL_SCANCODE_Y, 'Y', 0x15, false, 0},
    {SDL_SCANCODE_Z, 'Z', 0x2C, false, 0},
    {SDL_SCANCODE_1, '1', 0x02, false, 0},
    {SDL_SCANCODE_2, '2', 0x03, false, 0},
    {SDL_SCANCODE_3, '3', 0x04, false, 0},
    {SDL_SCANCODE_4, '4', 0x05, false, 0},
    {SDL_SCANCODE_5, '5', 0x06, false, 0},
    {SDL_SCANCODE_6, '6', 0x07, false, 0},
    {SDL_SCANCODE_7, '7', 0x08, false, 0},
    {SDL_SCANCODE_8, '8', 0x09, false, 0},
    {SDL_SCANCODE_9, '9', 0x0A, false, 0},
    {SDL_SCANCODE_0, '0', 0x0B, false, 0},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false, 0},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false, 0},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false, 0},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false, 0},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false, 0},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false, 0},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false, 0},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false, 0},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false, 0},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false, 0},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0x2B, false, 0},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false, 0},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false, 0},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false, 0},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false, 0},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false, 0},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false, 0},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false, 0},
    {SDL_SCANCODE_F1, VK_F1, 0x3B, false, 0},
    {SDL_SCANCODE_F2, VK_F2, 0x3C, false, 0},
    {SDL_SCANCODE_F3, VK_F3, 0x3D, false, 0},
    {SDL_SCANCODE_F4, VK_F4, 0x3E, false, 0},
    {SDL_SCANCODE_F5, VK_F5, 0x3F, false, 0},
    {SDL_SCANCODE_F6, VK_F6, 0x40, false, 0},
    {SDL_SCANCODE_F7, VK_F7, 0x41, false, 0},
    {SDL_SCANCODE_F8, VK_F8, 0x42, false, 0},
    {SDL_SCANCODE_F9, VK_F9, 0x43, false, 0},
    {SDL_SCANCODE_F10, VK_F10, 0x44, false, 0},
    {SDL_SCANCODE_F11, VK_F11, 0x57, false, 0},
    {SDL_SCANCODE_F12, VK_F12, 0x58, false, 0},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true, 0},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false, 0},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false, 0},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true, 0},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true, 0},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true, 0},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true, 0},
    {SDL_SCANCODE_END, VK_END, 0x4F, true, 0},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true, 0},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true, 0},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true, 0},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true, 0},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true, 0},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true, 0},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true, 0},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false, 0},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false, 0},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false, 0},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true, 0},
    {SDL_SCANCODE_KP_1, VK_NUMPAD1, 0x4F, false, VK_END},
    {SDL_SCANCODE_KP_2, VK_NUMPAD2, 0x50, false, VK_DOWN},
    {SDL_SCANCODE_KP_3, VK_NUMPAD3, 0x51, false, VK_NEXT},
    {SDL_SCANCODE_KP_4, VK_NUMPAD4, 0x4B, false, VK_LEFT},
    {SDL_SCANCODE_KP_5, VK_NUMPAD5, 0x4C, false, VK_CLEAR},
    {SDL_SCANCODE_KP_6, VK_NUMPAD6, 0x4D, false, VK_RIGHT},
    {SDL_SCANCODE_KP_7, VK_NUMPAD7, 0x47, false, VK_HOME},
    {SDL_SCANCODE_KP_8, VK_NUMPAD8, 0x48, false, VK_UP},
    {SDL_SCANCODE_KP_9, VK_NUMPAD9, 0x49, false, VK_PRIOR},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false, VK_INSERT},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false, VK_DELETE},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false, 0},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true, 0},
    {SDL_SCANCODE_F13, VK_F13, 0x64, false, 0},
    {SDL_SCANCODE_F14, VK_F14, 0x65, false, 0},
    {SDL_SCANCODE_F15, VK_F15, 0x66, false, 0},
    {SDL_SCANCODE_F16, VK_F16, 0x67, false, 0},
    {SDL_SCANCODE_F17, VK_F17, 0x68, false, 0},
    {SDL_SCANCODE_F18, VK_F18, 0x69, false, 0},
    {SDL_SCANCODE_F19, VK_F19, 0x6A, false, 0},
    {SDL_SCANCODE_F20, VK_F20, 0x6B, false, 0},
    {SDL_SCANCODE_F21, VK_F21, 0x6C, false, 0},
    {SDL_SCANCODE_F22, VK_F22, 0x6D, false, 0},
    {SDL_SCANCODE_F23, VK_F23, 0x6E, false, 0},
    {SDL_SCANCODE_F24, VK_F24, 0x76, false, 0},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false, 0},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false, 0},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false, 0},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true, 0},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true, 0},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false, 0},
    {SDL_SCANCODE_RALT, VK_MENU, 0x38, true, 0},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true, 0},
};

// Null for a key without a row, which DescribeKey reports as false.
const KeyRow* RowOf(SDL_Scancode scancode)
{
    for (const KeyRow& row : keyRows)
        if (row.scancode == scancode)
            return &row;
    return nullptr;
}

// The reverse search needs both values, since the scan code alone is ambiguous. It returns the
// first match.
const KeyRow* RowOf(BYTE scanCode, bool extended)
{
    for (const KeyRow& row : keyRows)
        if (row.scanCode == scanCode && row.extended == extended)
            return &row;
    return nullptr;
}

// Relies on SDL numbering the keypad keys consecutively from divide to period, with Enter and the
// digits between them.
bool IsKeypad(SDL_Scancode scancode)
{
    return scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PERIOD;
}

// What Shift makes of the unshifted characters of a US keyboard.
char Shifted(char c)
{
    // The two strings run in parallel: ';' is at index 15 in the first, and index 15 of the second
    // is ':'.
    static const char plain[] = "1234567890-=[]\\;',./`";
    static const char shifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    const char* at = std::strchr(plain, c);
    // strchr also finds the terminating null, so a zero character is excluded here and returned
    // unchanged, as is any character not in the list.
    return at && c ? shifted[at - plain] : c;
}
} // namespace

// Leaves info untouched when it returns false. The scan code stays that of the physical key, while
// the virtual key may be replaced twice below.
bool DescribeKey(int scancode, int keycode, uint16_t modifiers, KeyInfo& info)
{
    const KeyRow* row = RowOf((SDL_Scancode)scancode);
    if (!row)
        return false;
    info.scanCode = row->scanCode;
    info.extended = row->extended;
    info.virtualKey = row->virtualKey;
    // Zero means the key ignores Num Lock. Keypad 7 with Num Lock off becomes VK_HOME but stays
    // not extended, which still tells it from the Home key. For letters, a French layout reports
    // 'a' on SDL_SCANCODE_Q, so the virtual key becomes 97 - 97 + 65 = 'A' with scan code 0x10.
    if (row->withoutNumLock && !(modifiers & KMOD_NUM))
        info.virtualKey = row->withoutNumLock;
    // Letters follow the keyboard layout, as Windows' virtual keys do.
    if (!IsKeypad((SDL_Scancode)scancode) && keycode >= 'a' && keycode <= 'z')
        info.virtualKey = keycode - 'a' + 'A';
    return true;
}

// Returns the character code, or -1 when the key press produces none.
int CharacterOf(int virtualKey, BYTE scanCode, bool extended, uint16_t modifiers)
{
    // The SDL masks cover the left and right keys together.
    const bool shift = modifiers & KMOD_SHIFT;
    const bool control = modifiers & KMOD_CTRL;
    const bool alt = modifiers & KMOD_ALT;
    // Checked before everything else, so even Backspace or Space gives nothing with Control and
    // Alt both down. Alt alone does not suppress a character.
    if (control && alt)
        return -1;
    switch (virtualKey)
    {
    case VK_BACK:
        return control ? 127 : 8;
    case VK_TAB:
        return control ? -1 : 9;
    case VK_RETURN:
        return control ? 10 : 13;
    case VK_ESCAPE:
        return 27;
    case VK_SPACE:
        return ' ';
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DIVIDE:
        return '/';
    case VK_DECIMAL:
        return '.';
    default:
        break;
    }
    // DescribeKey gives these virtual keys only while Num Lock is on. Shift and Control do not
    // change the digit.
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9)
        return '0' + (virtualKey - VK_NUMPAD0);

    const KeyRow* row = RowOf(scanCode, extended);
    // Keypad keys that make characters have returned already. What arrives here from the keypad is
    // navigation, such as VK_HOME with Num Lock off, and must not turn into the digit of its row.
    if (!row || IsKeypad(row->scancode))
        return -1;
    // The layout's unshifted character for the physical key, not the virtual key passed in.
    const SDL_Keycode base = SDL_GetKeyFromScancode(row->scancode);
    // Only printable ASCII goes on. This drops arrows and function keys, whose SDL keycodes are
    // far above 126, Delete, which is 127, and accented letters of other layouts.
    if (base < 32 || base > 126)
        return -1;
    const char c = (char)base;
    if (c >= 'a' && c <= 'z')
    {
        // Control with a letter gives codes 1 to 26, whatever Shift and Caps Lock say: 'c' gives
        // 99 - 97 + 1 = 3.
        if (control)
            return c - 'a' + 1;
        // Exactly one of Shift and Caps Lock gives upper case; both together cancel out.
        const bool upper = shift != ((modifiers & KMOD_CAPS) != 0);
        return upper ? c - 'a' + 'A' : c;
    }
    if (control)
    {
        // Shift is applied first, so Control+Shift+6 becomes '^' and gives 30, while
        // Control+Shift+[ becomes '{' and gives nothing.
        switch (shift ? Shifted(c) : c)
        {
        case '[':
            return 27;
        case '\\':
            return 28;
        case ']':
            return 29;
        case '^':
            return 30;
        case '_':
            return 31;
        default:
            return -1;
        }
    }
    // Caps Lock has no effect on digits and punctuation. The shifted form comes from the US pairs
    // even when the base character came from another layout.
    return shift ? Shifted(c) : c;
}
} // namespace compat
