// DirectInput 8 on SDL virtual joysticks: creation, enumeration, devices and their capabilities, the
// cooperative levels, exclusive and foreground acquisition, unplugging, and the extended state read.
#include "compat/dinput/dinput.h"
#include "tests/compat/win32/WindowFixture.h"

#include <cstring>

namespace
{
// Drives the DirectInput interface against SDL virtual joysticks, so that no real controller is
// needed. The fixture starts SDL's joystick subsystem, creates the DirectInput object and a
// window, and undoes this after each test. A test attaches controllers first, then enumerates them
// and creates a device by instance GUID. The device needs its data format before it can be
// acquired, and must be acquired before its state can be read. The tests move the controls through
// the SDL handle and compare what comes back through DirectInput.
struct Found
{
    std::vector<DIDEVICEINSTANCEA> devices;
    int stopAfter = -1;
};

// Copies each instance into the Found behind the reference pointer. The count is compared after
// the push, so stopAfter = 1 stops with one device stored, and the default of -1 never matches and
// lets the enumeration run to its end.
BOOL CALLBACK Collect(LPCDIDEVICEINSTANCEA instance, LPVOID reference)
{
    Found* found = static_cast<Found*>(reference);
    found->devices.push_back(*instance);
    return (int)found->devices.size() == found->stopAfter ? DIENUM_STOP : DIENUM_CONTINUE;
}

// Owns what the tests share: the DirectInput object, the window and the SDL handles. Devices
// returned by Open belong to the test, which releases them itself.
class DirectInputTest : public testing_window::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The subsystem has to run before a test can attach a virtual joystick, and it stays up
        // until TearDown has released everything that uses it.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
        void* object = nullptr;
        ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                     &object, nullptr),
                  DI_OK);
        directInput = static_cast<IDirectInput8A*>(object);
        window = MakeWindow();
    }

    void TearDown() override
    {
        for (SDL_Joystick* joystick : opened)
            SDL_JoystickClose(joystick);
        // Goes from the highest index down because detaching a joystick shifts the later ones.
        // With two attached, removing 0 first would turn 1 into 0 and the next step would miss it.
        for (int index = SDL_NumJoysticks() - 1; index >= 0; --index)
            if (SDL_JoystickIsVirtual(index))
                SDL_JoystickDetachVirtual(index);
        // The pointer is still null if SetUp stopped at a failed assertion, and TearDown runs even
        // then.
        if (directInput)
            directInput->Release();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        WindowTest::TearDown();
    }

    // A virtual controller, opened by the test so that it can move its axes, buttons and hats.
    SDL_Joystick* Attach(int axes, int buttons, int hats)
    {
        // The index is only a position in SDL's current list and can change as joysticks come and
        // go, so the test keeps the opened handle instead.
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        EXPECT_NE(joystick, nullptr);
        opened.push_back(joystick);
        return joystick;
    }

    std::vector<DIDEVICEINSTANCEA> Enumerate(DWORD deviceClass = DI8DEVCLASS_GAMECTRL)
    {
        Found found;
        EXPECT_EQ(directInput->EnumDevices(deviceClass, Collect, &found, DIEDFL_ATTACHEDONLY), DI_OK);
        return found.devices;
    }

    // The device of the first controller with the format set and the given cooperation.
    IDirectInputDevice8A* Open(DWORD cooperation = DISCL_EXCLUSIVE | DISCL_FOREGROUND)
    {
        // Takes the first controller found, so calling this twice with one controller attached
        // gives two devices on the same hardware. With none attached it records a failure and
        // returns null. The device comes back configured but not acquired.
        const auto devices = Enumerate();
        EXPECT_FALSE(devices.empty());
        if (devices.empty())
            return nullptr;
        IDirectInputDevice8A* device = nullptr;
        EXPECT_EQ(directInput->CreateDevice(devices[0].guidInstance, &device, nullptr), DI_OK);
        EXPECT_EQ(device->SetDataFormat(&c_dfDIJoystick2), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(window, cooperation), DI_OK);
        return device;
    }

    static DIJOYSTATE2 Read(IDirectInputDevice8A* device)
    {
        DIJOYSTATE2 state;
        // The filler makes sure that a zero in the result was written by GetDeviceState: a field
        // it left alone would read as 0x5A bytes.
        std::memset(&state, 0x5A, sizeof state);
        EXPECT_EQ(device->Poll(), DI_OK);
        EXPECT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);
        return state;
    }

    IDirectInput8A* directInput = nullptr;
    HWND window = nullptr;
    // Handles still to be closed by TearDown. A test that closes one itself must also remove it
    // from here.
    std::vector<SDL_Joystick*> opened;
};

TEST(DirectInputCreateTest, RefusesOtherVersionsInterfacesAndAggregation)
{
    struct Case
    {
        DWORD version;
        const GUID* interfaceId;
        bool outer;
        HRESULT expected;
    };
    // Each row spoils one argument of an otherwise valid call, so the expected code can be traced
    // to that argument.
    const Case cases[] = {
        {0x0700, &IID_IDirectInput8A, false, DIERR_OLDDIRECTINPUTVERSION},
        {0x0900, &IID_IDirectInput8A, false, DIERR_BETADIRECTINPUTVERSION},
        {0x0800, &IID_IDirectInputDevice8A, false, DIERR_NOINTERFACE},
        {0x0800, &IID_IDirectInput8A, true, DIERR_NOAGGREGATION},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        // Starts as a non-null marker, so the null check below proves that a refused call clears
        // the output pointer.
        void* object = reinterpret_cast<void*>(1);
        IUnknown* outer = reinterpret_cast<IUnknown*>(c.outer ? 8 : 0);
        EXPECT_EQ(DirectInput8Create(nullptr, c.version, *c.interfaceId, &object, outer), c.expected);
        EXPECT_EQ(object, nullptr);
    }
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, nullptr, nullptr), DIERR_INVALIDPARAM);
}

TEST_F(DirectInputTest, NoControllersEnumeratesNothing)
{
    EXPECT_TRUE(Enumerate().empty());
    IDirectInputDevice8A* device = reinterpret_cast<IDirectInputDevice8A*>(1);
    // A made-up GUID that no enumeration returned; the refusal must also clear the marker pointer.
    EXPECT_EQ(directInput->CreateDevice(GUID{0x12345678, 1, 2, {3}}, &device, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);
}

TEST_F(DirectInputTest, ControllersAreGameControllersOnly)
{
    Attach(2, 4, 1);
    Attach(6, 12, 0);
    const auto devices = Enumerate();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_NE(std::memcmp(&devices[0].guidInstance, &devices[1].guidInstance, sizeof(GUID)), 0);
    EXPECT_EQ(GET_DIDEVICE_TYPE(devices[0].dwDevType), DI8DEVTYPE_GAMEPAD);
    EXPECT_EQ(Enumerate(DI8DEVCLASS_ALL).size(), 2u);
    EXPECT_TRUE(Enumerate(DI8DEVCLASS_KEYBOARD).empty());
    EXPECT_TRUE(Enumerate(DI8DEVCLASS_POINTER).empty());

    // Two controllers are attached, so a single entry shows that DIENUM_STOP was obeyed. Stopping
    // early still counts as success.
    Found first;
    first.stopAfter = 1;
    EXPECT_EQ(directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, Collect, &first, DIEDFL_ATTACHEDONLY), DI_OK);
    EXPECT_EQ(first.devices.size(), 1u);
}

TEST_F(DirectInputTest, CapabilitiesCountAxesButtonsAndHats)
{
    Attach(3, 5, 1);
    IDirectInputDevice8A* device = Open();
    DIDEVCAPS capabilities = {};
    // The caller states the structure's size in dwSize; left at zero, the call is refused.
    EXPECT_EQ(device->GetCapabilities(&capabilities), DIERR_INVALIDPARAM);
    capabilities.dwSize = sizeof capabilities;
    ASSERT_EQ(device->GetCapabilities(&capabilities), DI_OK);
    // Eleven fields of four bytes each, the layout callers compiled against the Windows headers
    // expect.
    EXPECT_EQ(capabilities.dwSize, 44u);
    EXPECT_EQ(capabilities.dwAxes, 3u);
    EXPECT_EQ(capabilities.dwButtons, 5u);
    EXPECT_EQ(capabilities.dwPOVs, 1u);
    EXPECT_TRUE(capabilities.dwFlags & DIDEVCAPS_ATTACHED);
    device->Release();
}

TEST_F(DirectInputTest, StateHoldsAxesButtonsAndHatsInDirectInputUnits)
{
    SDL_Joystick* joystick = Attach(3, 4, 2);
    IDirectInputDevice8A* device = Open();
    ASSERT_EQ(device->Acquire(), DI_OK);
    EXPECT_EQ(device->Acquire(), DI_NOEFFECT);

    // At rest a present axis reads the middle of the range 0 to 65535, which is 32768, unlike an
    // absent one.
    DIJOYSTATE2 state = Read(device);
    EXPECT_EQ(state.lX, 32768);
    EXPECT_EQ(state.lZ, 32768);
    EXPECT_EQ(state.lRx, 0); // absent axes read 0
    EXPECT_EQ(state.rgdwPOV[0], 0xFFFFFFFFu);
    EXPECT_EQ(state.rgdwPOV[2], 0xFFFFFFFFu); // absent hats read centred
    EXPECT_EQ(state.rgbButtons[0], 0);
    EXPECT_EQ(state.lVX, 0);

    // SDL's signed axis values are shifted by 32768: -32768 becomes 0, 32767 becomes 65535 and
    // 1000 becomes 33768. Hats turn into hundredths of a degree clockwise from up, so right is
    // 9000 and up-left is 31500. A pressed button sets the high bit, 0x80.
    SDL_JoystickSetVirtualAxis(joystick, 0, -32768);
    SDL_JoystickSetVirtualAxis(joystick, 1, 32767);
    SDL_JoystickSetVirtualAxis(joystick, 2, 1000);
    SDL_JoystickSetVirtualButton(joystick, 1, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(joystick, 3, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_RIGHT);
    SDL_JoystickSetVirtualHat(joystick, 1, SDL_HAT_LEFTUP);
    state = Read(device);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lY, 65535);
    EXPECT_EQ(state.lZ, 33768);
    EXPECT_EQ(state.rgbButtons[0], 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    EXPECT_EQ(state.rgbButtons[3], 0x80);
    EXPECT_EQ(state.rgbButtons[4], 0);
    EXPECT_EQ(state.rgdwPOV[0], 9000u);
    EXPECT_EQ(state.rgdwPOV[1], 31500u);

    // A buffer even one byte smaller than the format's data size is refused.
    EXPECT_EQ(device->GetDeviceState(sizeof state - 1, &state), DIERR_INVALIDPARAM);
    device->Release();
}

TEST_F(DirectInputTest, SetUpIsCheckedBeforeAcquisition)
{
    Attach(2, 2, 0);
    const auto devices = Enumerate();
    ASSERT_EQ(devices.size(), 1u);
    IDirectInputDevice8A* device = nullptr;
    ASSERT_EQ(directInput->CreateDevice(devices[0].guidInstance, &device, nullptr), DI_OK);
    EXPECT_EQ(device->Acquire(), DIERR_INVALIDPARAM); // no data format yet
    DIDATAFORMAT wrong = c_dfDIJoystick2;
    wrong.dwDataSize = 80;
    EXPECT_EQ(device->SetDataFormat(&wrong), DIERR_INVALIDPARAM);
    EXPECT_EQ(device->SetDataFormat(&c_dfDIJoystick2), DI_OK);
    // Exclusive or foreground cooperation needs a window.
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DIERR_HANDLE);
    // The two flags contradict each other, so the call fails although the window is valid.
    EXPECT_EQ(device->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE), DIERR_INVALIDPARAM);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
    DIJOYSTATE2 state;
    EXPECT_EQ(device->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
    EXPECT_EQ(device->Acquire(), DI_OK);
    // The format is fixed while the device is acquired; it has to be given up before another can
    // be set.
    EXPECT_EQ(device->SetDataFormat(&c_dfDIJoystick2), DIERR_ACQUIRED);
    device->Release();
}

TEST_F(DirectInputTest, ExclusiveAccessIsHeldByOneDeviceAtATime)
{
    Attach(2, 2, 0);
    IDirectInputDevice8A* first = Open();
    IDirectInputDevice8A* second = Open();
    ASSERT_EQ(first->Acquire(), DI_OK);
    // Both devices stand for the same controller and ask for exclusive access, so the second is
    // refused until the first lets go.
    EXPECT_EQ(second->Acquire(), DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(second->Poll(), DIERR_NOTACQUIRED);
    EXPECT_EQ(first->Unacquire(), DI_OK);
    EXPECT_EQ(second->Acquire(), DI_OK);
    // Releasing the holder frees the controller too.
    second->Release();
    EXPECT_EQ(first->Acquire(), DI_OK);
    first->Release();
}

TEST_F(DirectInputTest, ForegroundAccessIsLostWithTheForeground)
{
    Attach(2, 2, 0);
    IDirectInputDevice8A* device = Open();
    ASSERT_EQ(device->Acquire(), DI_OK);
    HWND other = MakeWindow();
    // The new window has to take the foreground from the fixture's window, or the loss expected
    // next would not happen.
    ASSERT_EQ(GetForegroundWindow(), other);
    // The loss is reported once and ends the acquisition, so the second Poll finds a device that
    // is simply not acquired. Acquiring again fails until the device's own window is back in
    // front.
    EXPECT_EQ(device->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(device->Poll(), DIERR_NOTACQUIRED);
    EXPECT_EQ(device->Acquire(), DIERR_OTHERAPPHASPRIO);
    SetForegroundWindow(window);
    EXPECT_EQ(device->Acquire(), DI_OK);
    EXPECT_EQ(device->Poll(), DI_OK);
    device->Release();
}

TEST_F(DirectInputTest, UnpluggedControllerIsLostAndCannotBeAcquired)
{
    Attach(2, 2, 0);
    // Background, non-exclusive access rules out the foreground as a cause, so the loss below can
    // only come from unplugging.
    IDirectInputDevice8A* device = Open(DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    ASSERT_EQ(device->Acquire(), DI_OK);
    // The test's own handle is closed before the detach and taken off the list, since TearDown
    // would otherwise close it a second time.
    SDL_JoystickClose(opened.back());
    opened.pop_back();
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0);
    EXPECT_EQ(device->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(device->Acquire(), DIERR_UNPLUGGED);
    DIJOYSTATE2 state;
    EXPECT_EQ(device->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
    device->Release();
}
} // namespace
