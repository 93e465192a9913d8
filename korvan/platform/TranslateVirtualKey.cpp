// The translation of Windows virtual-key codes into the engine's key codes.
#include "korvan/platform/TranslateVirtualKey.h"

#include "compat/win32/windows.h"
#include "korvan/input/Key.h"

namespace Korvan
{

namespace
{
// Maps Windows virtual-key codes to engine key codes through a fixed table that is searched from
// the front. WindowProc sends the code of key-down and key-up messages through it, while character
// messages bypass it. A code without a row is returned unchanged.
struct KeyTranslation
{
    int virtualKey;
    int key;
};

// Each virtual key has one row, so the order of rows does not affect the result. VK_LMENU and
// VK_RMENU share KeyAlt, so the mapping cannot be reversed.
const KeyTranslation translations[] = {
    {VK_BACK, Input::KeyBackspace}, {VK_TAB, Input::KeyTab},         {VK_RETURN, Input::KeyReturn},
    {VK_SHIFT, Input::KeyShift},    {VK_CONTROL, Input::KeyControl}, {VK_CAPITAL, Input::KeyCapsLock},
    {VK_ESCAPE, Input::KeyEscape},  {VK_SPACE, Input::KeySpace},     {VK_PRIOR, Input::KeyPageUp},
    {VK_NEXT, Input::KeyPageDown},  {VK_END, Input::KeyEnd},         {VK_HOME, Input::KeyHome},
    {VK_LEFT, Input::KeyArrowLeft}, {VK_UP, Input::KeyArrowUp},      {VK_RIGHT, Input::KeyArrowRight},
    {VK_DOWN, Input::KeyArrowDown}, {VK_INSERT, Input::KeyInsert},   {VK_DELETE, Input::KeyDelete},
    {VK_F1, Input::KeyF1},          {VK_F2, Input::KeyF2},           {VK_F3, Input::KeyF3},
    {VK_F4, Input::KeyF4},          {VK_F5, Input::KeyF5},           {VK_F6, Input::KeyF6},
    {VK_F7, Input::KeyF7},          {VK_F8, Input::KeyF8},           {VK_F9, Input::KeyF9},
    {VK_F10, Input::KeyF10},        {VK_F11, Input::KeyF11},         {VK_F12, Input::KeyF12},
    {VK_F13, Input::KeyF13},        {VK_F14, Input::KeyF14},         {VK_F15, Input::KeyF15},
    {VK_F16, Input::KeyF16},        {VK_LMENU, Input::KeyAlt},       {VK_RMENU, Input::KeyAlt},
};
} // namespace

int TranslateVirtualKey(int virtualKey)
{
    for (const KeyTranslation& translation : translations)
        if (translation.virtualKey == virtualKey)
            return translation.key;
    // The letter A, for example, has the virtual-key code 0x41 and no row, so 0x41 comes back.
    return virtualKey;
}

} // namespace Korvan
