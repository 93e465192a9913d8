// The DirectInput 8 subset of the platform stand-in: game controllers on SDL joysticks, enumerated and
// read by polling into the extended joystick state.
#pragma once

#include "compat/win32/windef.h"

#define DIRECTINPUT_VERSION 0x0800

// Results the engine tells apart.
#define DI_OK S_OK
#define DI_NOEFFECT S_FALSE
#define DIERR_GENERIC E_FAIL
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_NOINTERFACE E_NOINTERFACE
#define DIERR_OUTOFMEMORY E_OUTOFMEMORY
#define DIERR_UNSUPPORTED E_NOTIMPL
#define DIERR_OTHERAPPHASPRIO ((HRESULT)0x80070005)
#define DIERR_HANDLE ((HRESULT)0x80070006)
#define DIERR_NOTACQUIRED ((HRESULT)0x8007000C)
#define DIERR_INPUTLOST ((HRESULT)0x8007001E)
#define DIERR_ACQUIRED ((HRESULT)0x800700AA)
#define DIERR_OLDDIRECTINPUTVERSION ((HRESULT)0x8007047E)
#define DIERR_BETADIRECTINPUTVERSION ((HRESULT)0x80070481)
#define DIERR_NOAGGREGATION ((HRESULT)0x80040110)
#define DIERR_DEVICENOTREG ((HRESULT)0x80040154)
#define DIERR_UNPLUGGED ((HRESULT)0x80040209)

// Device classes and enumeration flags.
#define DI8DEVCLASS_ALL 0
#define DI8DEVCLASS_DEVICE 1
#define DI8DEVCLASS_POINTER 2
#define DI8DEVCLASS_KEYBOARD 3
#define DI8DEVCLASS_GAMECTRL 4
#define DIEDFL_ALLDEVICES 0x00000000u
#define DIEDFL_ATTACHEDONLY 0x00000001u
#define DIENUM_STOP 0
#define DIENUM_CONTINUE 1

// Device types: the low byte is the type, the next one the subtype.
#define DI8DEVTYPE_JOYSTICK 0x14
#define DI8DEVTYPE_GAMEPAD 0x15
#define DI8DEVTYPEJOYSTICK_STANDARD 0x02
#define DI8DEVTYPEGAMEPAD_STANDARD 0x02
#define GET_DIDEVICE_TYPE(t) LOBYTE(t)
#define GET_DIDEVICE_SUBTYPE(t) HIBYTE(t)

// Cooperative levels.
#define DISCL_EXCLUSIVE 0x00000001u
#define DISCL_NONEXCLUSIVE 0x00000002u
#define DISCL_FOREGROUND 0x00000004u
#define DISCL_BACKGROUND 0x00000008u
#define DISCL_NOWINKEY 0x00000010u

// Interface identifiers (the values are this stand-in's own).
extern const GUID IID_IDirectInput8A;
extern const GUID IID_IDirectInputDevice8A;

typedef struct DIDEVICEINSTANCEA
{
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    CHAR tszInstanceName[MAX_PATH];
    CHAR tszProductName[MAX_PATH];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
} DIDEVICEINSTANCEA, *LPDIDEVICEINSTANCEA;
typedef const DIDEVICEINSTANCEA* LPCDIDEVICEINSTANCEA;

typedef BOOL(CALLBACK* LPDIENUMDEVICESCALLBACKA)(LPCDIDEVICEINSTANCEA instance, LPVOID reference);

#define DIDEVCAPS_ATTACHED 0x00000001u
#define DIDEVCAPS_POLLEDDEVICE 0x00000002u

typedef struct DIDEVCAPS
{
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDevType;
    DWORD dwAxes;
    DWORD dwButtons;
    DWORD dwPOVs;
    DWORD dwFFSamplePeriod;
    DWORD dwFFMinTimeResolution;
    DWORD dwFirmwareRevision;
    DWORD dwHardwareRevision;
    DWORD dwFFDriverVersion;
} DIDEVCAPS, *LPDIDEVCAPS;

// The extended joystick state: axes in the default range 0 to 65535 (centre 32768), points of view in
// hundredths of a degree clockwise from north (0xFFFFFFFF when centred), buttons pressed at 0x80.
typedef struct DIJOYSTATE2
{
    LONG lX;
    LONG lY;
    LONG lZ;
    LONG lRx;
    LONG lRy;
    LONG lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    BYTE rgbButtons[128];
    LONG lVX;
    LONG lVY;
    LONG lVZ;
    LONG lVRx;
    LONG lVRy;
    LONG lVRz;
    LONG rglVSlider[2];
    LONG lAX;
    LONG lAY;
    LONG lAZ;
    LONG lARx;
    LONG lARy;
    LONG lARz;
    LONG rglASlider[2];
    LONG lFX;
    LONG lFY;
    LONG lFZ;
    LONG lFRx;
    LONG lFRy;
    LONG lFRz;
    LONG rglFSlider[2];
} DIJOYSTATE2, *LPDIJOYSTATE2;

typedef struct _DIOBJECTDATAFORMAT
{
    const GUID* pguid;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
} DIOBJECTDATAFORMAT, *LPDIOBJECTDATAFORMAT;

typedef struct _DIDATAFORMAT
{
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
    LPDIOBJECTDATAFORMAT rgodf;
} DIDATAFORMAT, *LPDIDATAFORMAT;
typedef const DIDATAFORMAT* LPCDIDATAFORMAT;

// The only data format there is: the whole DIJOYSTATE2.
extern const DIDATAFORMAT c_dfDIJoystick2;

// A game controller. Foreground cooperation loses the device when its window leaves the foreground;
// exclusive cooperation lets one device object at a time acquire a controller.
struct IDirectInputDevice8A : IUnknown
{
    virtual HRESULT GetCapabilities(LPDIDEVCAPS capabilities) = 0;
    virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    // DI_OK, DI_NOEFFECT when already acquired, DIERR_OTHERAPPHASPRIO when the window is not in the
    // foreground (foreground level) or another device object holds the controller exclusively,
    // DIERR_UNPLUGGED when the controller is gone, DIERR_INVALIDPARAM without a data format.
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    // DIERR_INPUTLOST once when the acquisition was lost (window left the foreground, controller
    // unplugged), DIERR_NOTACQUIRED while not acquired.
    virtual HRESULT Poll() = 0;
    virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
};
typedef IDirectInputDevice8A* LPDIRECTINPUTDEVICE8A;

struct IDirectInput8A : IUnknown
{
    virtual HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8A* device, LPUNKNOWN outer) = 0;
    // Lists the attached game controllers (classes DI8DEVCLASS_GAMECTRL and DI8DEVCLASS_ALL); there
    // are no keyboard or pointer devices.
    virtual HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, LPVOID reference,
                                DWORD flags) = 0;
};
typedef IDirectInput8A* LPDIRECTINPUT8A;

HRESULT WINAPI DirectInput8Create(HINSTANCE instance, DWORD version, REFIID interfaceId, LPVOID* object,
                                  LPUNKNOWN outer);
