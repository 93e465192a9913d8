// The mouse fed by the window's mouse messages, with the system cursor.
#include "korvan/input/Win32Mouse.h"

#include "korvan/core/Exception.h"

namespace Korvan
{
namespace Input
{

// Queues posted mouse events for the application to take in order, and controls the system cursor
// through Win32 calls.
Mouse::~Mouse() {}

Win32Mouse::Win32Mouse(HWND window) : window(window) {}

Win32Mouse::~Win32Mouse() {}

bool Win32Mouse::HasNextEvent()
{
    return events.HasNext();
}

MouseEvent Win32Mouse::GetNextEvent()
{
    // TakeNext does not check for an empty ring: it would return a stale record and move the read
    // index past the write index.
    if (!events.HasNext())
        throw Exception("GetNextEvent(): No events in queue for mouse (Use HasNextEvent() to check if events "
                        "are available)");
    return events.TakeNext();
}

int Win32Mouse::HideCursor()
{
    return ::ShowCursor(FALSE);
}

int Win32Mouse::ShowCursor()
{
    return ::ShowCursor(TRUE);
}

int Win32Mouse::SetPosition(int x, int y)
{
    POINT point = {x, y};
    // SetCursorPos expects screen coordinates, so the client point is converted first.
    ClientToScreen(window, &point);
    return SetCursorPos(point.x, point.y);
}

void Win32Mouse::PostEvent(const MouseEvent& event)
{
    events.Post(event);
}

} // namespace Input
} // namespace Korvan
