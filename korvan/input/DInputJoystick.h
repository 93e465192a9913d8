// A game controller read through DirectInput 8 into the extended joystick state.
#pragma once

#include "compat/dinput/dinput.h"
#include "korvan/input/Joystick.h"

namespace Korvan
{

class Window;

namespace Input
{

class DInputJoystick : public Joystick
{
public:
    // Takes over the device: sets the extended joystick format and exclusive foreground cooperation on
    // the window, tries to acquire it and reads its capabilities. Each failure throws its own message
    // (the device is then released).
    DInputJoystick(IDirectInputDevice8A* device, Window* window);
    // Releases the device.
    virtual ~DInputJoystick();

    int GetButtonCount() override;
    int GetAxisCount() override;
    bool GetButton(int index) override;
    float GetAxis(int index) override;
    // Polls (re-acquiring a lost device a bounded number of times) and reads the state; a failed read
    // keeps the previous values and its negative result is returned.
    int Update() override;

    // A DirectInput axis in its default range 0 to 65535 as -1 to 1, the centre 32768 being 0.
    static float MapAxis(LONG value);

    // How often Update tries to acquire a device whose access was interrupted before giving up for
    // this frame.
    static constexpr int AcquireAttempts = 8;

private:
    bool buttons[128];
    float axes[64];
    DIDEVCAPS capabilities;
    IDirectInputDevice8A* device;
};

} // namespace Input
} // namespace Korvan
