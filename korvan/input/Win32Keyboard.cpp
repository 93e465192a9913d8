// The keyboard fed by the window's key and character messages.
#include "korvan/input/Win32Keyboard.h"

#include "korvan/core/Exception.h"

namespace Korvan
{
namespace Input
{

Keyboard::~Keyboard() {}

Win32Keyboard::Win32Keyboard() {}

Win32Keyboard::~Win32Keyboard() {}

bool Win32Keyboard::HasNextEvent()
{
    return events.HasNext();
}

KeyEvent Win32Keyboard::GetNextEvent()
{
    if (!events.HasNext())
        throw Exception("GetNextEvent(): No events in queue for keyboard (Use HasNextEvent() to check if "
                        "events are available)");
    return events.TakeNext();
}

void Win32Keyboard::PostEvent(const KeyEvent& event)
{
    events.Post(event);
}

} // namespace Input
} // namespace Korvan
