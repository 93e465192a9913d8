// The mouse fed by the window's mouse messages, with the system cursor.
#pragma once

#include "compat/win32/windows.h"
#include "korvan/input/EventRing.h"
#include "korvan/input/Mouse.h"

namespace Korvan
{
namespace Input
{

class Win32Mouse : public Mouse
{
public:
    explicit Win32Mouse(HWND window);
    virtual ~Win32Mouse();

    bool HasNextEvent() override;
    MouseEvent GetNextEvent() override;
    int HideCursor() override;
    int ShowCursor() override;
    int SetPosition(int x, int y) override;

    void PostEvent(const MouseEvent& event);

private:
    EventRing<MouseEvent> events;
    HWND window;
};

} // namespace Input
} // namespace Korvan
