// The program's high-resolution clock on the performance counter, and the local wall-clock time stamp.
#include "korvan/platform/Clock.h"

#include "compat/win32/windows.h"

namespace Korvan
{

namespace
{
// The first call happens on the main thread during start-up, before any other thread exists.
LONGLONG firstCount = 0;
double secondsPerTick = 0.0;
} // namespace

double GetClockTime()
{
    LARGE_INTEGER count;
    if (firstCount == 0)
    {
        QueryPerformanceCounter(&count);
        firstCount = count.QuadPart;
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    if (secondsPerTick == 0.0)
        secondsPerTick = 1.0 / (double)frequency.QuadPart;
    QueryPerformanceCounter(&count);
    return (double)(int64_t)(count.QuadPart - firstCount) * secondsPerTick;
}

uint64_t GetLocalTimeStamp()
{
    FILETIME utc, local;
    GetSystemTimeAsFileTime(&utc);
    FileTimeToLocalFileTime(&utc, &local);
    return ((uint64_t)local.dwHighDateTime << 32) + local.dwLowDateTime;
}

} // namespace Korvan
