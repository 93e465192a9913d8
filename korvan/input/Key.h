// The engine's key codes: printable keys keep their virtual-key code, the others have codes of their own.
#pragma once

namespace Korvan
{
namespace Input
{

enum Key
{
    KeyTab = 9,
    KeyReturn = 10,
    KeySpace = 32,
    KeyEscape = 257,
    KeyAlt = 259,
    KeyShift = 260,
    KeyControl = 262,
    KeyCapsLock = 264,
    KeyArrowUp = 272,
    KeyArrowDown = 273,
    KeyArrowLeft = 274,
    KeyArrowRight = 275,
    KeyF1 = 276,
    KeyF2 = 277,
    KeyF3 = 278,
    KeyF4 = 279,
    KeyF5 = 280,
    KeyF6 = 281,
    KeyF7 = 288,
    KeyF8 = 289,
    KeyF9 = 290,
    KeyF10 = 291,
    KeyF11 = 292,
    KeyF12 = 293,
    KeyF13 = 294,
    KeyF14 = 295,
    KeyF15 = 296,
    KeyF16 = 297,
    KeyPageUp = 304,
    KeyPageDown = 305,
    KeyHome = 306,
    KeyEnd = 307,
    KeyInsert = 308,
    KeyDelete = 309,
    KeyBackspace = 310,
};

} // namespace Input
} // namespace Korvan
