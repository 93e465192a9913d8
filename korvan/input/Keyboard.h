// The keyboard of an input context: a queue of key events filled by the window procedure.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/input/KeyEvent.h"

namespace Korvan
{
namespace Input
{

class Keyboard : public Object
{
public:
    virtual ~Keyboard();

    virtual bool HasNextEvent() = 0;
    // The oldest queued event; throws when the queue is empty.
    virtual KeyEvent GetNextEvent() = 0;
};

} // namespace Input
} // namespace Korvan
