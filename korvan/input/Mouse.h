// The mouse of an input context: a queue of mouse events filled by the window procedure, and the cursor.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/input/MouseEvent.h"

namespace Korvan
{
namespace Input
{

class Mouse : public Object
{
public:
    virtual ~Mouse();

    virtual bool HasNextEvent() = 0;
    // The oldest queued event; throws when the queue is empty.
    virtual MouseEvent GetNextEvent() = 0;
    // The system counts hides and shows; both return the new display counter (shown while not negative).
    virtual int HideCursor() = 0;
    virtual int ShowCursor() = 0;
    // Moves the cursor to a point of the window's client area; returns the platform's result.
    virtual int SetPosition(int x, int y) = 0;
};

} // namespace Input
} // namespace Korvan
