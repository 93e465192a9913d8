// A DirectInput device on one SDL joystick: cooperative level, acquisition and the state read.
#pragma once

#include "compat/dinput/dinput.h"

#include <atomic>

struct _SDL_Joystick;

namespace compat
{
class JoystickDevice : public IDirectInputDevice8A
{
public:
    // Takes over the opened joystick; holds a reference on the DirectInput object that made it.
    JoystickDevice(IDirectInput8A* owner, _SDL_Joystick* joystick);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetCapabilities(LPDIDEVCAPS capabilities) override;
    HRESULT SetDataFormat(LPCDIDATAFORMAT format) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT Poll() override;
    HRESULT GetDeviceState(DWORD size, LPVOID data) override;

    // The instance identifier of SDL's joystick instance id, as enumeration reports it.
    static GUID InstanceGuid(int32_t instanceId);

private:
    ~JoystickDevice() override;
    // Drops the acquisition when its window left the foreground or the controller is gone; the
    // result is DIERR_INPUTLOST then, DIERR_NOTACQUIRED when not acquired, DI_OK otherwise.
    HRESULT CheckAcquired();
    void Drop();

    std::atomic<ULONG> references_{1};
    IDirectInput8A* owner_;
    _SDL_Joystick* joystick_;
    int32_t instanceId_;
    bool formatSet_ = false;
    bool cooperationSet_ = false;
    HWND window_ = nullptr;
    DWORD cooperation_ = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
    bool acquired_ = false;
};
} // namespace compat
