// The application's frame clock: time and frame time against the high-resolution clock, and the
// frames-per-second window.
#include "korvan2utils/application/Timer.h"
#include "korvan/platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Korvan;

namespace
{
TEST(TimerTest, TimeAndFrameTimeCountFromTheReset)
{
    Utils::Timer timer;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    double before = GetClockTime();
    double first = timer.GetFrameTime();
    // The first frame time spans everything since the reset.
    EXPECT_GE(first, 0.019);
    double second = timer.GetFrameTime();
    EXPECT_GE(second, 0.0);
    EXPECT_LT(second, first);
    double t = timer.GetTime();
    EXPECT_GE(t, first + second);
    EXPECT_LE(t, GetClockTime() - before + first + 1e-9);

    const double beforeReset = GetClockTime();
    timer.Reset();
    EXPECT_LT(timer.GetTime(), first);
    // After a reset the frame time counts from the reset again, not from the timer's start: no more
    // than the clock shows since just before the reset, however long the pause took.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    double afterReset = timer.GetFrameTime();
    const double sinceReset = GetClockTime() - beforeReset;
    EXPECT_GE(afterReset, 0.004);
    EXPECT_LE(afterReset, sinceReset + 1e-9);
}

TEST(TimerTest, FramesPerSecondIsZeroUntilTheFirstWindowCloses)
{
    Utils::Timer timer;
    int calls = 0;
    EXPECT_EQ(0.0, timer.GetFPS());
    ++calls;
    double fps = 0.0;
    // Frames every 10 ms until more than a second has gone by: the window then closes on the next call.
    while (timer.GetTime() <= 1.0)
    {
        EXPECT_EQ(0.0, timer.GetFPS());
        ++calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    fps = timer.GetFPS();
    // All calls of the first window were counted over a little more than a second.
    EXPECT_GT(fps, 0.0);
    EXPECT_LE(fps, calls / 1.0);
    EXPECT_GE(fps, calls / (timer.GetTime() + 0.001));
    // The rate stays until the next window closes.
    EXPECT_EQ(fps, timer.GetFPS());
}
} // namespace
