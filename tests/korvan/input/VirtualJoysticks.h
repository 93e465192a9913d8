// SDL virtual controllers for the joystick tests: attached and opened on demand, all detached again at the
// end together with the joystick subsystem.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace testing_joysticks
{
class VirtualJoysticks
{
public:
    // Starts SDL's joystick subsystem; call from the fixture's SetUp.
    testing::AssertionResult Init()
    {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
            return testing::AssertionFailure() << SDL_GetError();
        return testing::AssertionSuccess();
    }

    // Closes what was opened, detaches every virtual controller and stops the subsystem.
    void Quit()
    {
        for (SDL_Joystick* joystick : opened)
            SDL_JoystickClose(joystick);
        opened.clear();
        for (int index = SDL_NumJoysticks() - 1; index >= 0; --index)
            if (SDL_JoystickIsVirtual(index))
                SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    // A controller with the given counts, opened so that its virtual axes and buttons can be set.
    SDL_Joystick* Attach(int axes, int buttons, int hats)
    {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
        opened.push_back(joystick);
        return joystick;
    }

private:
    std::vector<SDL_Joystick*> opened;
};
} // namespace testing_joysticks
