// The input context of the Win32 window: keyboard and mouse fed by the window procedure.
#pragma once

#include "korvan/input/Context.h"
#include "korvan/input/Win32Keyboard.h"
#include "korvan/input/Win32Mouse.h"

namespace Korvan
{
namespace Input
{

class DInputInputContext : public Context
{
public:
    // Makes the keyboard and the mouse and enters the context into the input-context registry under
    // the window's handle.
    explicit DInputInputContext(Window* window);
    // Leaves a null entry in the registry, so that later messages for the window post nothing.
    virtual ~DInputInputContext();

    void PostKeyEvent(int key, int kind) override;
    void PostMouseEvent(MouseEvent event) override;
    int GetJoystickCount() override;
    Joystick* GetJoystick(int index) override;
    Keyboard* GetKeyboard() override;
    Mouse* GetMouse() override;

private:
    Win32Keyboard* keyboard;
    Win32Mouse* mouse;
    Window* window;
};

} // namespace Input
} // namespace Korvan
