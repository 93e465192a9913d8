// Joystick devices on SDL: capabilities, cooperative levels, exclusive acquisition across device
// objects, losing the device with the foreground or the controller, and the DIJOYSTATE2 read.
#include "compat/dinput/JoystickDevice.h"
#include "compat/win32/winuser.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace compat
{
namespace
{
// The device object holding each controller (by SDL instance id) exclusively.
std::map<int32_t, JoystickDevice*>& ExclusiveHolders()
{
    // Never freed, so a device destroyed during program exit can still look itself up in Drop.
    static auto* holders = new std::map<int32_t, JoystickDevice*>;
    return *holders;
}

// These limits are the slots of DIJOYSTATE2: six axes plus two sliders, 128 buttons and four
// points of view.
constexpr int MaxAxes = 8;
constexpr int MaxButtons = 128;
constexpr int MaxPovs = 4;

struct HatRow
{
    Uint8 hat;
    DWORD pov;
};

const HatRow hatRows[] = {
    {SDL_HAT_UP, 0},       {SDL_HAT_RIGHTUP, 4500},   {SDL_HAT_RIGHT, 9000}, {SDL_HAT_RIGHTDOWN, 13500},
    {SDL_HAT_DOWN, 18000}, {SDL_HAT_LEFTDOWN, 22500}, {SDL_HAT_LEFT, 27000}, {SDL_HAT_LEFTUP, 31500},
};

// Needs an exact match: right and up together give 4500, while a centred hat has no row and falls
// through to the centred value.
DWORD PovOf(Uint8 hat)
{
    for (const HatRow& row : hatRows)
        if (row.hat == hat)
            return row.pov;
    return 0xFFFFFFFFu;
}
} // namespace

GUID JoystickDevice::InstanceGuid(int32_t instanceId)
{
    // SDL does not reuse instance ids while it runs, so a controller plugged in again gets a new
    // GUID.
    GUID guid = {(uint32_t)instanceId, 0x4B4A, 0x0001, {'k', 'j', 'o', 'y', 's', 't', 'c', 'k'}};
    return guid;
}

JoystickDevice::JoystickDevice(IDirectInput8A* owner, SDL_Joystick* joystick)
    : owner_(owner), joystick_(joystick), instanceId_(SDL_JoystickInstanceID(joystick))
{
    // Keeps the DirectInput object, and with it SDL's joystick subsystem, alive as long as this
    // device.
    owner_->AddRef();
}

JoystickDevice::~JoystickDevice()
{
    // The order matters: the holder map must lose this pointer first, and the joystick must be
    // closed before the owner's release, which may shut the subsystem down.
    Drop();
    SDL_JoystickClose(joystick_);
    owner_->Release();
}

ULONG JoystickDevice::AddRef()
{
    return ++references_;
}

ULONG JoystickDevice::Release()
{
    const ULONG left = --references_;
    if (left == 0)
        delete this;
    return left;
}

// Erases the map entry only if it is this device's own, so a non-exclusive device cannot end
// another one's exclusive hold.
void JoystickDevice::Drop()
{
    acquired_ = false;
    auto& holders = ExclusiveHolders();
    auto held = holders.find(instanceId_);
    if (held != holders.end() && held->second == this)
        holders.erase(held);
}

HRESULT JoystickDevice::GetCapabilities(LPDIDEVCAPS capabilities)
{
    // The caller must fill in dwSize beforehand.
    if (!capabilities || capabilities->dwSize != sizeof(DIDEVCAPS))
        return DIERR_INVALIDPARAM;
    std::memset(capabilities, 0, sizeof *capabilities);
    capabilities->dwSize = sizeof(DIDEVCAPS);
    capabilities->dwFlags =
        DIDEVCAPS_POLLEDDEVICE | (SDL_JoystickGetAttached(joystick_) ? DIDEVCAPS_ATTACHED : 0);
    capabilities->dwDevType = SDL_JoystickGetType(joystick_) == SDL_JOYSTICK_TYPE_GAMECONTROLLER
                                  ? DI8DEVTYPE_GAMEPAD | (DI8DEVTYPEGAMEPAD_STANDARD << 8)
                                  : DI8DEVTYPE_JOYSTICK | (DI8DEVTYPEJOYSTICK_STANDARD << 8);
    // Ten axes are reported as 8, and SDL's negative error result as 0, in line with what
    // GetDeviceState fills in.
    capabilities->dwAxes = (DWORD)std::clamp(SDL_JoystickNumAxes(joystick_), 0, MaxAxes);
    capabilities->dwButtons = (DWORD)std::clamp(SDL_JoystickNumButtons(joystick_), 0, MaxButtons);
    capabilities->dwPOVs = (DWORD)std::clamp(SDL_JoystickNumHats(joystick_), 0, MaxPovs);
    return DI_OK;
}

HRESULT JoystickDevice::SetDataFormat(LPCDIDATAFORMAT format)
{
    if (!format)
        return DIERR_INVALIDPARAM;
    // Format and cooperative level can change only while the device is not acquired.
    if (acquired_)
        return DIERR_ACQUIRED;
    if (format->dwDataSize != sizeof(DIJOYSTATE2) || format->dwSize != sizeof(DIDATAFORMAT))
        return DIERR_INVALIDPARAM;
    formatSet_ = true;
    return DI_OK;
}

HRESULT JoystickDevice::SetCooperativeLevel(HWND window, DWORD flags)
{
    // Exactly one flag of each pair is required: both exclusivity flags together make 3, which
    // equals neither and is refused.
    const DWORD exclusivity = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
    const DWORD focus = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
    if ((exclusivity != DISCL_EXCLUSIVE && exclusivity != DISCL_NONEXCLUSIVE) ||
        (focus != DISCL_FOREGROUND && focus != DISCL_BACKGROUND))
        return DIERR_INVALIDPARAM;
    if (acquired_)
        return DIERR_ACQUIRED;
    // Foreground and exclusive cooperation belong to a window.
    if ((focus == DISCL_FOREGROUND || exclusivity == DISCL_EXCLUSIVE) && !IsWindow(window))
        return DIERR_HANDLE;
    // Stored only after all checks, so a refused call leaves the earlier level in force.
    window_ = window;
    cooperation_ = flags;
    cooperationSet_ = true;
    return DI_OK;
}

HRESULT JoystickDevice::Acquire()
{
    if (!formatSet_)
        return DIERR_INVALIDPARAM;
    // CheckAcquired drops an acquisition that has been lost, and the code below then tries to
    // acquire afresh.
    if (acquired_ && CheckAcquired() == DI_OK)
        return DI_NOEFFECT;
    if (!SDL_JoystickGetAttached(joystick_))
        return DIERR_UNPLUGGED;
    // The default level is non-exclusive and background, so a device without a cooperative level
    // skips this test and the exclusive one.
    if ((cooperation_ & DISCL_FOREGROUND) && GetForegroundWindow() != window_)
        return DIERR_OTHERAPPHASPRIO;
    auto& holders = ExclusiveHolders();
    // Only exclusive devices look at the map or enter it; the others acquire without regard to a
    // holder.
    if (cooperation_ & DISCL_EXCLUSIVE)
    {
        auto held = holders.find(instanceId_);
        if (held != holders.end() && held->second != this)
            return DIERR_OTHERAPPHASPRIO;
        holders[instanceId_] = this;
    }
    acquired_ = true;
    return DI_OK;
}

HRESULT JoystickDevice::Unacquire()
{
    if (!acquired_)
        return DI_NOEFFECT;
    Drop();
    return DI_OK;
}

HRESULT JoystickDevice::CheckAcquired()
{
    if (!acquired_)
        return DIERR_NOTACQUIRED;
    const bool lostWindow = (cooperation_ & DISCL_FOREGROUND) && GetForegroundWindow() != window_;
    if (lostWindow || !SDL_JoystickGetAttached(joystick_))
    {
        // Dropping first makes the loss show up once: the next check returns DIERR_NOTACQUIRED
        // until Acquire succeeds.
        Drop();
        return DIERR_INPUTLOST;
    }
    return DI_OK;
}

HRESULT JoystickDevice::Poll()
{
    // Refreshes SDL's state before the check, so an unplugged controller is noticed.
    // GetDeviceState does no refresh itself, so poll before reading.
    SDL_JoystickUpdate();
    return CheckAcquired();
}

HRESULT JoystickDevice::GetDeviceState(DWORD size, LPVOID data)
{
    if (!data || size != sizeof(DIJOYSTATE2))
        return DIERR_INVALIDPARAM;
    const HRESULT acquired = CheckAcquired();
    if (acquired != DI_OK)
        return acquired;

    // Filled locally and copied out at the end, so the caller's memory is untouched on failure.
    // Fields not read from SDL, such as velocities, stay zero.
    DIJOYSTATE2 state;
    std::memset(&state, 0, sizeof state);
    // SDL's axes run from -32768 to 32767; DirectInput's default range is 0 to 65535.
    LONG* axes[MaxAxes] = {&state.lX,  &state.lY,  &state.lZ,           &state.lRx,
                           &state.lRy, &state.lRz, &state.rglSlider[0], &state.rglSlider[1]};
    const int axisCount = std::min(SDL_JoystickNumAxes(joystick_), MaxAxes);
    // Shifts the range: -32768 becomes 0, the centre 0 becomes 32768 and 32767 becomes 65535.
    for (int i = 0; i < axisCount; ++i)
        *axes[i] = (LONG)SDL_JoystickGetAxis(joystick_, i) + 32768;
    const int hatCount = std::min(SDL_JoystickNumHats(joystick_), MaxPovs);
    // Runs over all four slots, because a missing hat left at zero would read as pointing north.
    for (int i = 0; i < MaxPovs; ++i)
        state.rgdwPOV[i] = i < hatCount ? PovOf(SDL_JoystickGetHat(joystick_, i)) : 0xFFFFFFFFu;
    const int buttonCount = std::min(SDL_JoystickNumButtons(joystick_), MaxButtons);
    for (int i = 0; i < buttonCount; ++i)
        state.rgbButtons[i] = SDL_JoystickGetButton(joystick_, i) ? 0x80 : 0;
    std::memcpy(data, &state, sizeof state);
    return DI_OK;
}
} // namespace compat
