// A mouse event as the window procedure posts it.
#pragma once

namespace Korvan
{
namespace Input
{

enum MouseButton
{
    MouseButtonLeft = 1,
    MouseButtonRight = 2,
    MouseButtonMiddle = 4,
    MouseButtonX1 = 8,
    MouseButtonX2 = 16,
};

enum MouseEventKind
{
    MouseEventMove = 0,
    MouseEventDown = 1,
    MouseEventUp = 2,
    MouseEventDoubleClick = 3,
    MouseEventWheel = 4,
};

struct MouseEvent
{
    // A set of MouseButton bits.
    int buttons;
    // Client coordinates of the window; negative left of or above the client area (while dragging).
    int x;
    int y;
    int reserved0;
    int reserved1;
    // The wheel delta in multiples of 120 for wheel events, 0 otherwise.
    int wheel;
    MouseEventKind kind;
};

} // namespace Input
} // namespace Korvan
