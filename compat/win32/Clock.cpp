// The performance counter (the monotonic clock in nanoseconds, or the virtual clock of the test hook) and
// the wall-clock FILETIMEs.
#include "compat/win32/FileTimes.h"
#include "compat/win32/TestClock.h"
#include "compat/win32/winbase.h"

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace
{
LONGLONG RealCounter()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The cast keeps the product in 64 bits even where time_t is narrower.
    return (LONGLONG)now.tv_sec * 1000000000 + now.tv_nsec;
}

// The virtual clock starts at the real counter of its first reading and moves by whole steps.
struct VirtualClock
{
    std::mutex mutex;
    bool loaded = false;
    LONGLONG step = 0; // nanoseconds per Present; 0: the real clock
    LONGLONG base = 0;
    LONGLONG presents = 0;

    // Reads the setting once, until ResetTestClock clears loaded. The caller must hold the mutex.
    void Load()
    {
        if (loaded)
            return;
        // Set before the early returns, so a bad setting is reported once per load and not at each
        // reading.
        loaded = true;
        step = 0;
        presents = 0;
        base = RealCounter();
        const char* text = std::getenv("KORVAN_TEST_CLOCK");
        if (!text)
            return;
        char* end = nullptr;
        const double seconds = std::strtod(text, &end);
        // Refuses text without a number, trailing characters, infinities, NaN and steps outside 0
        // to 3600 seconds; step then stays 0, the real clock.
        if (end == text || *end != 0 || !std::isfinite(seconds) || seconds <= 0 || seconds > 3600)
        {
            std::fprintf(stderr, "KORVAN_TEST_CLOCK: \"%s\" is no step in seconds above 0; the clock is real\n",
                         text);
            return;
        }
        // A setting of 0.016 gives 16000000. A tiny positive step that rounds to 0 would select
        // the real clock, so it becomes 1 nanosecond.
        step = (LONGLONG)std::llround(seconds * 1e9);
        if (step == 0)
            step = 1;
    }
};

VirtualClock& TheClock()
{
    static VirtualClock clock;
    return clock;
}
} // namespace

namespace compat
{
void AdvanceTestClock()
{
    VirtualClock& clock = TheClock();
    std::lock_guard<std::mutex> lock(clock.mutex);
    clock.Load();
    if (clock.step)
        ++clock.presents;
}

bool TestClockElapsed(double& seconds)
{
    VirtualClock& clock = TheClock();
    std::lock_guard<std::mutex> lock(clock.mutex);
    clock.Load();
    // With the real clock step is 0, so the result is 0 seconds and the return value false.
    seconds = (double)(clock.presents * clock.step) * 1e-9;
    return clock.step != 0;
}

void ResetTestClock()
{
    VirtualClock& clock = TheClock();
    std::lock_guard<std::mutex> lock(clock.mutex);
    // The next use of the clock loads it afresh, with a new base and no presents.
    clock.loaded = false;
}
} // namespace compat

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    VirtualClock& clock = TheClock();
    std::lock_guard<std::mutex> lock(clock.mutex);
    clock.Load();
    // The virtual counter stands still between calls of AdvanceTestClock: with a step of 16000000,
    // three presents read as base + 48000000.
    count->QuadPart = clock.step ? clock.base + clock.presents * clock.step : RealCounter();
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Ticks are nanoseconds for both clocks, so this has to agree with RealCounter and step.
    frequency->QuadPart = 1000000000;
    return TRUE;
}

void WINAPI GetSystemTimeAsFileTime(LPFILETIME time)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    *time = compat::ToFileTime(now);
}

BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local)
{
    if (!utc || !local)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uint64_t value = compat::FromFileTime(*utc);
    // The local zone's offset from UTC at that moment, daylight saving included.
    const time_t seconds =
        (time_t)((int64_t)(value / 10000000) - (int64_t)(compat::UnixEpochInFileTime / 10000000));
    struct tm parts;
    // Fails when the year doesn't fit into struct tm.
    if (!localtime_r(&seconds, &parts))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The offset is in seconds east of UTC and a FILETIME counts 100-nanosecond units, so one hour
    // adds 36000000000. Shifting the full value keeps the part below a second; a result below 0 is
    // held at 0.
    const int64_t shifted = (int64_t)value + (int64_t)parts.tm_gmtoff * 10000000;
    *local = compat::ToFileTime(shifted < 0 ? 0 : (uint64_t)shifted);
    return TRUE;
}
