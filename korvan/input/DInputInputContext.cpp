// The input context of the Win32 window: keyboard and mouse fed by the window procedure.
#include "korvan/input/DInputInputContext.h"

#include "korvan/platform/StaticTables.h"
#include "korvan/platform/Window.h"

namespace Korvan
{
namespace Input
{

Context* Context::Create(Window* window)
{
    return new DInputInputContext(window);
}

Context::~Context() {}

Joystick::~Joystick() {}

DInputInputContext::DInputInputContext(Window* window) : keyboard(nullptr), mouse(nullptr), window(window)
{
    keyboard = new Win32Keyboard();
    mouse = new Win32Mouse(window->GetHandle());
    InputContextRegistry[window->GetHandle()] = this;
}

DInputInputContext::~DInputInputContext()
{
    InputContextRegistry[window->GetHandle()] = nullptr;
    mouse->Release();
    keyboard->Release();
}

void DInputInputContext::PostKeyEvent(int key, int kind)
{
    if (keyboard)
        keyboard->PostEvent(KeyEvent{key, static_cast<KeyEventKind>(kind)});
}

void DInputInputContext::PostMouseEvent(MouseEvent event)
{
    if (mouse)
        mouse->PostEvent(event);
}

int DInputInputContext::GetJoystickCount()
{
    return 0;
}

Joystick* DInputInputContext::GetJoystick(int)
{
    return nullptr;
}

Keyboard* DInputInputContext::GetKeyboard()
{
    return keyboard;
}

Mouse* DInputInputContext::GetMouse()
{
    return mouse;
}

} // namespace Input
} // namespace Korvan
