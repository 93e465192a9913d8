// DirectInput8Create and the DirectInput object: joystick enumeration and device creation on SDL's
// joystick subsystem, and the data format and interface identifiers.
#include "compat/dinput/JoystickDevice.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>

// Finds SDL joysticks and wraps them as DirectInput devices. DirectInput8Create checks the
// request, starts SDL's joystick subsystem and returns an object with one reference; destroying
// that object stops the subsystem again. EnumDevices reports an instance GUID made from SDL's
// instance id, and CreateDevice walks the joysticks again to find the one with that GUID. Every
// device made here keeps a reference on the object, so the subsystem outlasts it.
const GUID IID_IDirectInput8A = {0x6B4A0001, 0x4B4A, 0x0008, {'d', 'i', 'n', 'p', 'u', 't', '8', 'a'}};
const GUID IID_IDirectInputDevice8A = {0x6B4A0002, 0x4B4A, 0x0008, {'d', 'i', 'd', 'e', 'v', '8', 'a', 0}};

// The object list is empty because SetDataFormat checks just the structure and data sizes.
const DIDATAFORMAT c_dfDIJoystick2 = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, sizeof(DIJOYSTATE2), 0, nullptr};

namespace
{
bool SameGuid(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

class DirectInput : public IDirectInput8A
{
public:
    ULONG AddRef() override { return ++references_; }

    ULONG Release() override
    {
        // The decrement's own result decides, so of two threads releasing at once only one sees
        // zero and deletes.
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8A* device, LPUNKNOWN outer) override
    {
        if (!device)
            return DIERR_INVALIDPARAM;
        *device = nullptr;
        if (outer)
            return DIERR_NOAGGREGATION;
        // SDL's device indexes shift as controllers come and go, so the match is by instance GUID
        // and not by a remembered index.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
        {
            if (!SameGuid(compat::JoystickDevice::InstanceGuid(SDL_JoystickGetDeviceInstanceID(i)), instance))
                continue;
            SDL_Joystick* joystick = SDL_JoystickOpen(i);
            if (!joystick)
                return DIERR_DEVICENOTREG;
            *device = new compat::JoystickDevice(this, joystick);
            return DI_OK;
        }
        return DIERR_DEVICENOTREG;
    }

    HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, LPVOID reference,
                        DWORD) override
    {
        if (!callback)
            return DIERR_INVALIDPARAM;
        // Other classes are no error: the call succeeds without a single callback.
        if (deviceClass != DI8DEVCLASS_GAMECTRL && deviceClass != DI8DEVCLASS_ALL)
            return DI_OK;
        // Lets SDL notice controllers plugged in or removed since the last update before they are
        // counted.
        SDL_JoystickUpdate();
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
        {
            DIDEVICEINSTANCEA device;
            std::memset(&device, 0, sizeof device);
            device.dwSize = sizeof device;
            device.guidInstance = compat::JoystickDevice::InstanceGuid(SDL_JoystickGetDeviceInstanceID(i));
            // SDL's GUID describes the model, so two equal pads can share a product GUID while
            // their instance GUIDs differ.
            const SDL_JoystickGUID product = SDL_JoystickGetDeviceGUID(i);
            static_assert(sizeof product == sizeof device.guidProduct, "a joystick GUID fills a GUID");
            std::memcpy(&device.guidProduct, &product, sizeof product);
            // Type in the low byte, subtype in the next: a game pad gives 0x0215.
            device.dwDevType = SDL_JoystickGetDeviceType(i) == SDL_JOYSTICK_TYPE_GAMECONTROLLER
                                   ? DI8DEVTYPE_GAMEPAD | (DI8DEVTYPEGAMEPAD_STANDARD << 8)
                                   : DI8DEVTYPE_JOYSTICK | (DI8DEVTYPEJOYSTICK_STANDARD << 8);
            const char* name = SDL_JoystickNameForIndex(i);
            // Overlong names are cut to fit and stay terminated.
            std::snprintf(device.tszInstanceName, sizeof device.tszInstanceName, "%s",
                          name ? name : "Joystick");
            std::snprintf(device.tszProductName, sizeof device.tszProductName, "%s",
                          name ? name : "Joystick");
            // Generic desktop page, joystick or game pad usage.
            device.wUsagePage = 0x01;
            device.wUsage = GET_DIDEVICE_TYPE(device.dwDevType) == DI8DEVTYPE_GAMEPAD ? 0x05 : 0x04;
            // DIENUM_STOP is zero, so any other value continues.
            if (callback(&device, reference) == DIENUM_STOP)
                break;
        }
        return DI_OK;
    }

private:
    // Balances the SDL_InitSubSystem in DirectInput8Create; SDL counts these calls, so other users
    // of the subsystem keep it.
    ~DirectInput() override { SDL_QuitSubSystem(SDL_INIT_JOYSTICK); }

    std::atomic<ULONG> references_{1};
};
} // namespace

HRESULT WINAPI DirectInput8Create(HINSTANCE, DWORD version, REFIID interfaceId, LPVOID* object,
                                  LPUNKNOWN outer)
{
    if (!object)
        return DIERR_INVALIDPARAM;
    *object = nullptr;
    // The version must match exactly: lower and higher ones get different errors.
    if (version < DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    if (version > DIRECTINPUT_VERSION)
        return DIERR_BETADIRECTINPUTVERSION;
    if (outer)
        return DIERR_NOAGGREGATION;
    if (!SameGuid(interfaceId, IID_IDirectInput8A))
        return DIERR_NOINTERFACE;
    // Focus is the cooperative levels' business: SDL must not drop controller input while no window
    // of ours has its keyboard focus (background cooperation reads then, and offscreen windows never
    // get the focus).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // On failure no object exists, so no destructor runs and nothing needs undoing.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return DIERR_GENERIC;
    *object = static_cast<IDirectInput8A*>(new DirectInput);
    return DI_OK;
}
