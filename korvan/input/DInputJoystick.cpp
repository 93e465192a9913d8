// A game controller read through DirectInput 8 into the extended joystick state.
#include "korvan/input/DInputJoystick.h"

#include "korvan/core/Exception.h"
#include "korvan/platform/Window.h"

#include <cstring>

namespace Korvan
{
namespace Input
{

DInputJoystick::DInputJoystick(IDirectInputDevice8A* device, Window* window) : device(device)
{
    std::memset(&capabilities, 0, sizeof(capabilities));
    capabilities.dwSize = sizeof(DIDEVCAPS);
    for (bool& button : buttons)
        button = false;
    for (float& axis : axes)
        axis = 0.0f;

    const char* failure = nullptr;
    if (FAILED(device->SetDataFormat(&c_dfDIJoystick2)))
        failure = "Unable to set data format for input device";
    else if (FAILED(device->SetCooperativeLevel(window->GetHandle(), DISCL_EXCLUSIVE | DISCL_FOREGROUND)))
        failure = "Unable to set cooperative level for input device";
    else
    {
        // A window in the background acquires later, in Update.
        device->Acquire();
        if (FAILED(device->GetCapabilities(&capabilities)))
            failure = "Unable to get DirectInput device capabilities";
    }
    if (failure)
    {
        // The constructor does not complete, so the destructor would not release the device.
        device->Release();
        throw Exception(failure);
    }
}

DInputJoystick::~DInputJoystick()
{
    device->Release();
}

int DInputJoystick::GetButtonCount()
{
    return (int)capabilities.dwButtons;
}

int DInputJoystick::GetAxisCount()
{
    return (int)capabilities.dwAxes;
}

bool DInputJoystick::GetButton(int index)
{
    return buttons[index];
}

float DInputJoystick::GetAxis(int index)
{
    return axes[index];
}

int DInputJoystick::Update()
{
    if (FAILED(device->Poll()))
    {
        // Bounded: a device whose access stays interrupted must not hang the frame.
        for (int attempt = 0; attempt < AcquireAttempts; ++attempt)
            if (device->Acquire() != DIERR_INPUTLOST)
                break;
    }

    DIJOYSTATE2 state;
    std::memset(&state, 0, sizeof(state));
    const HRESULT result = device->GetDeviceState(sizeof(DIJOYSTATE2), &state);
    if (FAILED(result))
        return (int)result;

    for (int i = 0; i < 128; ++i)
        buttons[i] = state.rgbButtons[i] != 0;
    const LONG values[8] = {state.lX,  state.lY,  state.lZ,           state.lRx,
                            state.lRy, state.lRz, state.rglSlider[0], state.rglSlider[1]};
    for (int i = 0; i < 8; ++i)
        axes[i] = MapAxis(values[i]);
    // Hundredths of a degree, unscaled; a centred hat (0xFFFFFFFF) reads 4294967296.
    for (int i = 0; i < 4; ++i)
        axes[8 + i] = (float)(uint32_t)state.rgdwPOV[i];
    return (int)result;
}

float DInputJoystick::MapAxis(LONG value)
{
    const double r = value / 32768.0 - 1.0;
    if (r > 1.0)
        return 1.0f;
    if (r < -1.0)
        return -1.0f;
    return (float)r;
}

} // namespace Input
} // namespace Korvan
