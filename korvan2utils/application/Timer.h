// The frame clock of the application: time since start, time since the previous frame and frames per
// second, over the program's high-resolution clock.
#pragma once

#include "korvan/core/Object.h"

namespace Korvan
{
namespace Utils
{
class Timer : public Object
{
public:
    // Starts counting from now.
    Timer();
    virtual ~Timer();

    void Reset();
    // Seconds since the last reset.
    double GetTime();
    // Seconds since the previous call (since the reset for the first one).
    double GetFrameTime();
    // The rate over the last window of more than a second; counts this call as a frame. It reads 0
    // until the first window has closed.
    double GetFPS();

private:
    double start;
    double last;
    int frameCount;
    double windowStart;
    double fps;
};
} // namespace Utils
} // namespace Korvan
