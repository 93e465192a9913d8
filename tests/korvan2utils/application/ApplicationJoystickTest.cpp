// The application's joystick maps on SDL virtual controllers (offscreen, stub graphics device): the
// controllers found at start, buttons down and newly pressed per update, axes copied by position, one set
// of maps per joystick, and idle readings outside the joysticks found.
#include "korvan/input/Context.h"
#include "korvan/input/Joystick.h"
#include "korvan2utils/application/Application.h"
#include "tests/korvan/input/VirtualJoysticks.h"
#include "tests/korvan2utils/application/StubDevice.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace
{
using Korvan::Utils::Application;

class ApplicationJoystickTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(joysticks.Init()); }

    void TearDown() override
    {
        app.reset();
        joysticks.Quit();
    }

    SDL_Joystick* Attach(int axes, int buttons, int hats) { return joysticks.Attach(axes, buttons, hats); }

    void Start()
    {
        app.reset(new Application);
        app->SetGraphicsBackend(&factory);
        app->SetInputEnabled(true);
        app->Start();
    }

    apptest::StubFactory factory;
    std::unique_ptr<Application> app;
    testing_joysticks::VirtualJoysticks joysticks;
};

TEST_F(ApplicationJoystickTest, OnlyControllersAttachedBeforeStartAreSeen)
{
    Attach(4, 6, 1);
    Attach(2, 3, 0);
    Start();
    ASSERT_EQ(app->GetJoystickCount(), 2);

    SDL_Joystick* late = Attach(1, 1, 0);
    SDL_JoystickSetVirtualButton(late, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(late, 0, 32767);
    EXPECT_TRUE(app->Update());
    EXPECT_EQ(app->GetJoystickCount(), 2);
    EXPECT_FALSE(app->IsJoystickButtonDown(2, 0));
    EXPECT_FALSE(app->WasJoystickButtonPressed(2, 0));
    EXPECT_EQ(app->GetJoystickAxis(2, 0), 0.0f);
}

TEST_F(ApplicationJoystickTest, AHeldButtonIsPressedOnTheFirstUpdateOnlyAndDownUntilReleased)
{
    SDL_Joystick* pad = Attach(2, 4, 0);
    Start();
    ASSERT_EQ(app->GetJoystickCount(), 1);
    EXPECT_TRUE(app->Update());
    EXPECT_FALSE(app->IsJoystickButtonDown(0, 2));
    EXPECT_FALSE(app->WasJoystickButtonPressed(0, 2));

    SDL_JoystickSetVirtualButton(pad, 2, SDL_PRESSED);
    const bool pressed[3] = {true, false, false};
    for (int update = 0; update < 3; ++update)
    {
        SCOPED_TRACE(update);
        EXPECT_TRUE(app->Update());
        EXPECT_TRUE(app->IsJoystickButtonDown(0, 2));
        // Asking does not clear it: the next update recomputes it.
        EXPECT_EQ(app->WasJoystickButtonPressed(0, 2), pressed[update]);
        EXPECT_EQ(app->WasJoystickButtonPressed(0, 2), pressed[update]);
        EXPECT_FALSE(app->IsJoystickButtonDown(0, 1));
    }

    SDL_JoystickSetVirtualButton(pad, 2, SDL_RELEASED);
    EXPECT_TRUE(app->Update());
    EXPECT_FALSE(app->IsJoystickButtonDown(0, 2));
    EXPECT_FALSE(app->WasJoystickButtonPressed(0, 2));

    // Pressed again after the release: pressed once more.
    SDL_JoystickSetVirtualButton(pad, 2, SDL_PRESSED);
    EXPECT_TRUE(app->Update());
    EXPECT_TRUE(app->WasJoystickButtonPressed(0, 2));
}

TEST_F(ApplicationJoystickTest, AxesAreCopiedByPositionUpToTheAxisCount)
{
    SDL_Joystick* pad = Attach(4, 2, 1);
    SDL_Joystick* wide = Attach(10, 2, 1);
    Start();
    ASSERT_EQ(app->GetJoystickCount(), 2);
    Korvan::Input::Context* input = app->GetInputContext();
    ASSERT_EQ(input->GetJoystick(0)->GetAxisCount(), 4);
    // The stand-in reports at most the eight axes of the state record, so no hat comes after them.
    ASSERT_EQ(input->GetJoystick(1)->GetAxisCount(), 8);

    // SDL's -32768..32767 is DirectInput's 0..65535, then mapped onto -1..1.
    const struct
    {
        Sint16 value;
        float mapped;
    } values[] = {{-32768, -1.0f}, {32767, 0.999969482421875f}, {16384, 0.5f}, {-16384, -0.5f},
                  {0, 0.0f},       {-1, -0.000030517578125f},   {8192, 0.25f}, {-8192, -0.25f}};
    for (int a = 0; a < 4; ++a)
        SDL_JoystickSetVirtualAxis(pad, a, values[a].value);
    for (int a = 0; a < 10; ++a)
        SDL_JoystickSetVirtualAxis(wide, a, values[a % 8].value);
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHT);
    EXPECT_TRUE(app->Update());

    for (int a = 0; a < 4; ++a)
        EXPECT_EQ(app->GetJoystickAxis(0, a), values[a].mapped) << a;
    // The hat is read by the joystick at index 8, but lies beyond the four axes and stays out.
    EXPECT_EQ(input->GetJoystick(0)->GetAxis(8), 9000.0f);
    for (int a = 4; a < 12; ++a)
        EXPECT_EQ(app->GetJoystickAxis(0, a), 0.0f) << a;

    for (int a = 0; a < 8; ++a)
        EXPECT_EQ(app->GetJoystickAxis(1, a), values[a].mapped) << a;
    EXPECT_EQ(input->GetJoystick(1)->GetAxis(8), 4294967296.0f); // centred
    EXPECT_EQ(app->GetJoystickAxis(1, 8), 0.0f);
    EXPECT_EQ(app->GetJoystickAxis(1, 9), 0.0f);

    // Axes are copied on every update.
    SDL_JoystickSetVirtualAxis(pad, 0, 0);
    EXPECT_TRUE(app->Update());
    EXPECT_EQ(app->GetJoystickAxis(0, 0), 0.0f);
    EXPECT_EQ(app->GetJoystickAxis(0, 1), 0.999969482421875f);
}

TEST_F(ApplicationJoystickTest, EachJoystickHasItsOwnMapsAndOtherIndicesReadIdle)
{
    SDL_Joystick* first = Attach(2, 3, 0);
    SDL_Joystick* second = Attach(2, 3, 0);
    Start();
    ASSERT_EQ(app->GetJoystickCount(), 2);
    SDL_JoystickSetVirtualButton(first, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(first, 1, -32768);
    SDL_JoystickSetVirtualButton(second, 1, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(second, 0, 32767);
    EXPECT_TRUE(app->Update());

    EXPECT_TRUE(app->IsJoystickButtonDown(0, 0));
    EXPECT_FALSE(app->IsJoystickButtonDown(0, 1));
    EXPECT_FALSE(app->IsJoystickButtonDown(1, 0));
    EXPECT_TRUE(app->IsJoystickButtonDown(1, 1));
    EXPECT_TRUE(app->WasJoystickButtonPressed(0, 0));
    EXPECT_FALSE(app->WasJoystickButtonPressed(1, 0));
    EXPECT_EQ(app->GetJoystickAxis(0, 0), 0.0f);
    EXPECT_EQ(app->GetJoystickAxis(0, 1), -1.0f);
    EXPECT_EQ(app->GetJoystickAxis(1, 0), 0.999969482421875f);
    EXPECT_EQ(app->GetJoystickAxis(1, 1), 0.0f);

    // Outside the joysticks found, and outside a joystick's buttons and axes: an idle controller.
    for (int joystick : {-1, 2, INT_MAX, INT_MIN})
    {
        SCOPED_TRACE(joystick);
        EXPECT_FALSE(app->IsJoystickButtonDown(joystick, 0));
        EXPECT_FALSE(app->WasJoystickButtonPressed(joystick, 0));
        EXPECT_EQ(app->GetJoystickAxis(joystick, 0), 0.0f);
    }
    EXPECT_FALSE(app->IsJoystickButtonDown(0, 3));
    EXPECT_FALSE(app->IsJoystickButtonDown(0, -1));
    EXPECT_EQ(app->GetJoystickAxis(0, 2), 0.0f);
    EXPECT_EQ(app->GetJoystickAxis(0, -1), 0.0f);
}
} // namespace
