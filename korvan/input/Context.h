// The input context: the keyboard and mouse fed by the window's messages and the game controllers.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/input/Joystick.h"
#include "korvan/input/Keyboard.h"
#include "korvan/input/Mouse.h"

namespace Korvan
{

class Window;

namespace Input
{

class Context : public Object
{
public:
    // A new context on the window, registered so that the window procedure posts into it; the caller
    // holds the creation reference.
    static Context* Create(Window* window);

    virtual ~Context();

    // Called by the window procedure only.
    virtual void PostKeyEvent(int key, int kind) = 0;
    virtual void PostMouseEvent(MouseEvent event) = 0;

    // The controllers found when the context was made; the pointer carries no new reference.
    virtual int GetJoystickCount() = 0;
    virtual Joystick* GetJoystick(int index) = 0;
    virtual Keyboard* GetKeyboard() = 0;
    virtual Mouse* GetMouse() = 0;
};

} // namespace Input
} // namespace Korvan
