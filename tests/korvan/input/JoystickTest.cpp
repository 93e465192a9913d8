// Joysticks: the axis mapping, the set-up failures and the state read of a DirectInput joystick on a
// scripted device, and the joysticks an input context finds on SDL virtual controllers.
#include "korvan/core/Exception.h"
#include "korvan/input/DInputJoystick.h"
#include "korvan/platform/Win32Window.h"
#include "tests/MessageOf.h"
#include "tests/korvan/input/VirtualJoysticks.h"
#include "tests/korvan/platform/EngineWindowFixture.h"

#include <cstring>
#include <string>

namespace
{
using KorvanTest::MessageOf;
using KorvanTest::NoException;

using namespace Korvan::Input;

// A device whose every answer the test chooses; it counts the calls that matter.
class ScriptedDevice : public IDirectInputDevice8A
{
public:
    // The count never deletes the device. It lives on the test's stack, so its references can
    // still be read after the joystick has let go of it.
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT GetCapabilities(LPDIDEVCAPS capabilities) override
    {
        // DirectInput has the caller fill in dwSize before the call, so a caller that leaves it
        // out is refused.
        if (capabilities->dwSize != sizeof(DIDEVCAPS))
            return DIERR_INVALIDPARAM;
        capabilities->dwAxes = 6;
        capabilities->dwButtons = 10;
        capabilities->dwPOVs = 1;
        return capabilitiesResult;
    }
    HRESULT SetDataFormat(LPCDIDATAFORMAT format) override
    {
        // Compares the address of the format, not its contents: only the library's own extended
        // format object is accepted.
        return format == &c_dfDIJoystick2 ? formatResult : DIERR_INVALIDPARAM;
    }
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        // The arguments are recorded even when the scripted result is a failure.
        cooperationWindow = window;
        cooperationFlags = flags;
        return cooperationResult;
    }
    HRESULT Acquire() override
    {
        // Counts attempts, failed ones included, which lets a test measure the retries.
        ++acquires;
        return acquireResult;
    }
    HRESULT Unacquire() override { return DI_OK; }
    HRESULT Poll() override { return pollResult; }
    HRESULT GetDeviceState(DWORD size, LPVOID data) override
    {
        if (size != sizeof(DIJOYSTATE2))
            return DIERR_INVALIDPARAM;
        // A failed read leaves the caller's memory untouched.
        if (FAILED(stateResult))
            return stateResult;
        std::memcpy(data, &state, sizeof state);
        return stateResult;
    }

    // Starts with the one reference that the joystick takes over, so 0 means it was given back
    // once.
    ULONG references = 1;
    // Every call succeeds unless a test changes its result, so a test sets just the failure it is
    // about.
    HRESULT formatResult = DI_OK, cooperationResult = DI_OK, capabilitiesResult = DI_OK;
    HRESULT acquireResult = DI_OK, pollResult = DI_OK, stateResult = DI_OK;
    HWND cooperationWindow = nullptr;
    DWORD cooperationFlags = 0;
    int acquires = 0;
    // All zero, which for an axis is the low end of its range (-1.0), not the centre.
    DIJOYSTATE2 state = {};
};

class JoystickTest : public testing_engine_window::EngineWindowTest
{
};

TEST(MapAxisTest, DefaultRangeBecomesMinusOneToOne)
{
    // The expected values follow (value - 32768) / 32768, held within -1 and 1. 49152 gives 16384
    // / 32768 = 0.5, and 65535 gives 32767 / 32768 = 0.999969482421875, so the default range never
    // quite reaches 1. -100 and 70000 lie outside it and are clamped. All results are exact in a
    // float, which allows the plain equality check.
    const struct
    {
        LONG value;
        float mapped;
    } cases[] = {{0, -1.0f},     {32768, 0.0f}, {65535, 0.999969482421875f},
                 {16384, -0.5f}, {49152, 0.5f}, {-100, -1.0f},
                 {70000, 1.0f},  {65536, 1.0f}, {1, -0.999969482421875f}};
    for (const auto& c : cases)
        EXPECT_EQ(DInputJoystick::MapAxis(c.value), c.mapped) << c.value;
}

TEST_F(JoystickTest, SetUpAsksForTheExtendedFormatAndExclusiveForegroundAccess)
{
    ScriptedDevice device;
    device.acquireResult = DIERR_OTHERAPPHASPRIO; // ignored: the window may be in the background
    DInputJoystick* joystick = new DInputJoystick(&device, window);
    EXPECT_EQ(device.cooperationWindow, handle);
    EXPECT_EQ(device.cooperationFlags, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    EXPECT_EQ(device.acquires, 1);
    EXPECT_EQ(joystick->GetButtonCount(), 10);
    EXPECT_EQ(joystick->GetAxisCount(), 6);
    // Reads past the 10 reported buttons on purpose: the reported count doesn't limit the index.
    for (int i = 0; i < 128; ++i)
        ASSERT_FALSE(joystick->GetButton(i));
    // Before the first Update an axis is 0.0, although a raw value of zero would map to -1.0.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(joystick->GetAxis(i), 0.0f);
    joystick->Release();
    EXPECT_EQ(device.references, 0u);
}

TEST_F(JoystickTest, SetUpFailuresHaveTheirMessagesAndReleaseTheDevice)
{
    struct Case
    {
        // A pointer to member lets one loop choose which of the device's calls fails.
        HRESULT ScriptedDevice::*result;
        const char* message;
    };
    const Case cases[] = {
        {&ScriptedDevice::formatResult, "Unable to set data format for input device"},
        {&ScriptedDevice::cooperationResult, "Unable to set cooperative level for input device"},
        {&ScriptedDevice::capabilitiesResult, "Unable to get DirectInput device capabilities"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        ScriptedDevice device;
        // The other results stay DI_OK, so the message can come only from the step under test.
        device.*c.result = DIERR_GENERIC;
        // The constructor throws, so there is no joystick to release and its own destructor
        // doesn't run. The device has to be given back on the way out.
        EXPECT_EQ(MessageOf([&] { new DInputJoystick(&device, window); }), c.message);
        EXPECT_EQ(device.references, 0u);
    }
}

TEST_F(JoystickTest, UpdateReadsButtonsAxesAndHatsAndKeepsThemOnAFailedRead)
{
    ScriptedDevice device;
    DInputJoystick* joystick = new DInputJoystick(&device, window);
    // Rx, Ry and the first slider are left at zero, so axes 3, 4 and 6 are expected at -1.0.
    device.state.lX = 0;
    device.state.lY = 65535;
    device.state.lZ = 32768;
    device.state.lRz = 16384;
    device.state.rglSlider[1] = 49152;
    device.state.rgdwPOV[0] = 9000;
    // The value DirectInput reports for a centred hat. It isn't mapped, only converted to float,
    // where 4294967295 rounds to 4294967296.
    device.state.rgdwPOV[1] = 0xFFFFFFFFu;
    device.state.rgdwPOV[2] = 0;
    device.state.rgdwPOV[3] = 0xFFFFFFFFu;
    device.state.rgbButtons[0] = 0x80;
    // Button 0 has the high bit set and this one only the lowest: any value but zero counts as
    // pressed.
    device.state.rgbButtons[127] = 1;
    EXPECT_EQ(joystick->Update(), DI_OK);
    // The order is X, Y, Z, Rx, Ry, Rz, the two sliders, then the four hats from index 8. Hats
    // keep their raw value, so 9000 is a quarter turn in hundredths of a degree.
    const float axes[12] = {-1.0f,   0.999969482421875f, 0.0f, -1.0f,        -1.0f, -0.5f, -1.0f, 0.5f,
                            9000.0f, 4294967296.0f,      0.0f, 4294967296.0f};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(joystick->GetAxis(i), axes[i]) << i;
    EXPECT_TRUE(joystick->GetButton(0));
    EXPECT_FALSE(joystick->GetButton(1));
    EXPECT_TRUE(joystick->GetButton(127));

    device.stateResult = DIERR_NOTACQUIRED;
    // The device now disagrees with what was read before, so a value taken over in spite of the
    // failure would show.
    device.state.rgbButtons[0] = 0;
    device.state.lX = 65535;
    EXPECT_EQ(joystick->Update(), (int)DIERR_NOTACQUIRED);
    EXPECT_TRUE(joystick->GetButton(0));
    EXPECT_EQ(joystick->GetAxis(0), -1.0f);
    joystick->Release();
}

TEST_F(JoystickTest, LostDeviceIsReacquiredABoundedNumberOfTimes)
{
    ScriptedDevice device;
    DInputJoystick* joystick = new DInputJoystick(&device, window);
    // Forgets the acquire made during set-up, so that only those of Update are counted.
    device.acquires = 0;

    // Interrupted for good: Update gives up after its attempts instead of hanging.
    device.pollResult = DIERR_INPUTLOST;
    device.acquireResult = DIERR_INPUTLOST;
    // The state is still read after the acquires have failed, and the result of that read is what
    // Update returns.
    device.stateResult = DIERR_NOTACQUIRED;
    EXPECT_EQ(joystick->Update(), (int)DIERR_NOTACQUIRED);
    EXPECT_EQ(device.acquires, DInputJoystick::AcquireAttempts);

    // Any other answer ends the retries at once; a successful poll acquires nothing.
    device.acquires = 0;
    // The poll still reports a lost device, so Update tries to acquire, but this answer isn't
    // DIERR_INPUTLOST and the loop stops after one attempt.
    device.acquireResult = DIERR_OTHERAPPHASPRIO;
    joystick->Update();
    EXPECT_EQ(device.acquires, 1);
    device.acquires = 0;
    device.pollResult = DI_OK;
    device.stateResult = DI_OK;
    EXPECT_EQ(joystick->Update(), DI_OK);
    EXPECT_EQ(device.acquires, 0);
    joystick->Release();
}

// Runs the engine window fixture inside the lifetime of SDL's joystick subsystem: the subsystem
// starts before the window and its context and stops after them.
class ContextJoystickTest : public testing_engine_window::EngineWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(joysticks.Init());
        EngineWindowTest::SetUp();
    }

    void TearDown() override
    {
        // The reverse of SetUp: the controllers are detached only when the window fixture has
        // finished.
        EngineWindowTest::TearDown();
        joysticks.Quit();
    }

    SDL_Joystick* Attach(int axes, int buttons, int hats) { return joysticks.Attach(axes, buttons, hats); }

    // A context made after the controllers were attached (the fixture's own was made before).
    Context* Remake()
    {
        // The old context goes first, so the window never has two at once. The fixture's pointer
        // then names the new one, and the caller gets no reference of its own.
        context->Release();
        context = Context::Create(window);
        return context;
    }

    testing_joysticks::VirtualJoysticks joysticks;
};

TEST_F(ContextJoystickTest, ControllersAttachedAtCreationBecomeJoysticks)
{
    EXPECT_EQ(context->GetJoystickCount(), 0);
    SDL_Joystick* pad = Attach(4, 6, 1);
    Attach(2, 3, 0);
    Remake();
    ASSERT_EQ(context->GetJoystickCount(), 2);
    Joystick* joystick = context->GetJoystick(0);
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(joystick->GetAxisCount(), 4);
    EXPECT_EQ(joystick->GetButtonCount(), 6);
    // The differing button counts show that joysticks keep the order in which they were attached.
    EXPECT_EQ(context->GetJoystick(1)->GetButtonCount(), 3);
    // An index past the end gives null instead of throwing.
    EXPECT_EQ(context->GetJoystick(2), nullptr);

    EXPECT_EQ(joystick->Update(), DI_OK);
    EXPECT_EQ(joystick->GetAxis(0), 0.0f);
    EXPECT_EQ(joystick->GetAxis(8), 4294967296.0f); // centred hat
    EXPECT_FALSE(joystick->GetButton(2));

    // SDL's signed range is shifted onto the DirectInput one: -32768 becomes 0 and reads -1.0,
    // while 32767 becomes 65535 and reads 0.999969482421875.
    SDL_JoystickSetVirtualAxis(pad, 0, -32768);
    SDL_JoystickSetVirtualAxis(pad, 3, 32767);
    SDL_JoystickSetVirtualButton(pad, 2, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHT);
    EXPECT_EQ(joystick->Update(), DI_OK);
    EXPECT_EQ(joystick->GetAxis(0), -1.0f);
    EXPECT_EQ(joystick->GetAxis(3), 0.999969482421875f);
    // The first hat is at index 8 although this controller has only four axes, because the places
    // are fixed.
    EXPECT_EQ(joystick->GetAxis(8), 9000.0f);
    EXPECT_TRUE(joystick->GetButton(2));

    // Attached later: not seen.
    Attach(1, 1, 0);
    EXPECT_EQ(context->GetJoystickCount(), 2);
}

TEST_F(ContextJoystickTest, ControllerHeldByAnotherContextReadsNothingNew)
{
    SDL_Joystick* pad = Attach(2, 2, 0);
    Remake();
    ASSERT_EQ(context->GetJoystickCount(), 1);
    Korvan::Window* second = Korvan::Window::Create(100, 100, "Korvan Second Window", true);
    Context* other = Context::Create(second);
    // The second window is in the foreground now, but the first context holds the controller.
    ASSERT_EQ(other->GetJoystickCount(), 1);
    SDL_JoystickSetVirtualButton(pad, 1, SDL_PRESSED);
    // Failure codes are negative as signed numbers. The controller is listed in the second
    // context, but it can't be read there.
    EXPECT_LT(other->GetJoystick(0)->Update(), 0);
    EXPECT_FALSE(other->GetJoystick(0)->GetButton(1));
    other->Release();
    second->Release();
}

TEST_F(ContextJoystickTest, ControllerThatRefusesSetUpIsSkipped)
{
    Attach(2, 2, 0);
    // A window already gone: no controller accepts exclusive access on it, yet the context is made.
    HWND gone = MakeWindow();
    // The handle keeps its value but no longer names a window, which makes the request for
    // exclusive access fail.
    DestroyWindow(gone);
    Korvan::Window* stale = new Korvan::Win32Window(gone);
    // Declared outside the lambda so that the context is still reachable after MessageOf returns.
    Context* refused = nullptr;
    ASSERT_EQ(MessageOf([&] { refused = Context::Create(stale); }), NoException);
    EXPECT_EQ(refused->GetJoystickCount(), 0);
    EXPECT_NE(refused->GetKeyboard(), nullptr);
    refused->Release();
    stale->Release();
}
} // namespace
