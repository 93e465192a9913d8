// The application's frame clock.
#include "korvan2utils/application/Timer.h"

#include "korvan/platform/Clock.h"

namespace Korvan
{
namespace Utils
{
// Times are in seconds from start, which Reset takes from the clock. GetFrameTime and GetFPS keep
// separate marks, so calling one does not disturb the other.
Timer::Timer() : start(0.0), last(0.0), frameCount(0), windowStart(0.0), fps(0.0)
{
    Reset();
}

Timer::~Timer() {}

void Timer::Reset()
{
    start = GetClockTime();
    last = 0.0;
    frameCount = 0;
    windowStart = 0.0;
}

double Timer::GetTime()
{
    return GetClockTime() - start;
}

double Timer::GetFrameTime()
{
    double t = GetTime();
    double result = t - last;
    last = t;
    return result;
}

double Timer::GetFPS()
{
    double t = GetTime();
    if (t - windowStart > 1.0)
    {
        fps = frameCount / (GetTime() - windowStart);
        frameCount = 0;
        windowStart = GetTime();
    }
    // Counted after the division, so the call that closes a window is the first frame of the next.
    ++frameCount;
    return fps;
}
} // namespace Utils
} // namespace Korvan
