// The input context of the Win32 window: keyboard and mouse fed by the window procedure, game
// controllers through DirectInput 8.
#pragma once

#include "compat/dinput/dinput.h"
#include "korvan/core/Array.h"
#include "korvan/input/Context.h"
#include "korvan/input/DInputJoystick.h"
#include "korvan/input/Win32Keyboard.h"
#include "korvan/input/Win32Mouse.h"

namespace Korvan
{
namespace Input
{

class DInputInputContext : public Context
{
public:
    // Finds the attached game controllers, makes the keyboard and the mouse and enters the context into
    // the input-context registry under the window's handle. Without DirectInput there are no joysticks.
    explicit DInputInputContext(Window* window);
    // Releases the joysticks and DirectInput and leaves a null entry in the registry, so that later
    // messages for the window post nothing.
    virtual ~DInputInputContext();

    void PostKeyEvent(int key, int kind) override;
    void PostMouseEvent(MouseEvent event) override;
    int GetJoystickCount() override;
    Joystick* GetJoystick(int index) override;
    Keyboard* GetKeyboard() override;
    Mouse* GetMouse() override;

private:
    static BOOL CALLBACK OnJoystickFound(LPCDIDEVICEINSTANCEA instance, LPVOID context);

    Win32Keyboard* keyboard;
    Win32Mouse* mouse;
    Window* window;
    Array<DInputJoystick*> joysticks;
    IDirectInput8A* directInput;
};

} // namespace Input
} // namespace Korvan
