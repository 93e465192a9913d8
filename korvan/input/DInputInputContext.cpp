// The input context of the Win32 window: keyboard and mouse fed by the window procedure, game
// controllers through DirectInput 8.
#include "korvan/input/DInputInputContext.h"

#include "korvan/core/Exception.h"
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

DInputInputContext::DInputInputContext(Window* window)
    : keyboard(nullptr), mouse(nullptr), window(window), directInput(nullptr)
{
    void* created = nullptr;
    if (SUCCEEDED(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                     &created, nullptr)))
    {
        directInput = static_cast<IDirectInput8A*>(created);
        directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, OnJoystickFound, this, DIEDFL_ATTACHEDONLY);
    }
    keyboard = new Win32Keyboard();
    mouse = new Win32Mouse(window->GetHandle());
    InputContextRegistry[window->GetHandle()] = this;
}

DInputInputContext::~DInputInputContext()
{
    for (int i = 0; i < joysticks.GetCount(); ++i)
        joysticks[i]->Release();
    mouse->Release();
    keyboard->Release();
    if (directInput)
        directInput->Release();
    InputContextRegistry[window->GetHandle()] = nullptr;
}

BOOL CALLBACK DInputInputContext::OnJoystickFound(LPCDIDEVICEINSTANCEA instance, LPVOID reference)
{
    DInputInputContext* context = static_cast<DInputInputContext*>(reference);
    IDirectInputDevice8A* device = nullptr;
    if (SUCCEEDED(context->directInput->CreateDevice(instance->guidInstance, &device, nullptr)) && device)
    {
        // A controller that refuses to be set up (held exclusively elsewhere, say) is skipped like one
        // that cannot be created: the keyboard, the mouse and the other controllers still work.
        try
        {
            context->joysticks.Add(new DInputJoystick(device, context->window));
        }
        catch (const Exception&)
        {
        }
    }
    return DIENUM_CONTINUE;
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
    return joysticks.GetCount();
}

Joystick* DInputInputContext::GetJoystick(int index)
{
    if (index < 0 || index >= joysticks.GetCount())
        return nullptr;
    return joysticks[index];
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
