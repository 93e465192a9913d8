// The keyboard fed by the window's key and character messages.
#pragma once

#include "korvan/input/EventRing.h"
#include "korvan/input/Keyboard.h"

namespace Korvan
{
namespace Input
{

class Win32Keyboard : public Keyboard
{
public:
    Win32Keyboard();
    virtual ~Win32Keyboard();

    bool HasNextEvent() override;
    KeyEvent GetNextEvent() override;

    void PostEvent(const KeyEvent& event);

private:
    EventRing<KeyEvent> events;
};

} // namespace Input
} // namespace Korvan
