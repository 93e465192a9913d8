// A keyboard event as the window procedure posts it.
#pragma once

namespace Korvan
{
namespace Input
{

enum KeyEventKind
{
    KeyEventDown = 0,
    KeyEventUp = 1,
    KeyEventCharacter = 2,
};

struct KeyEvent
{
    // The engine key code for down and up events, the character code for character events.
    int key;
    KeyEventKind kind;
};

} // namespace Input
} // namespace Korvan
