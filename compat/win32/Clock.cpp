// The performance counter (the monotonic clock in nanoseconds) and the wall-clock FILETIMEs.
#include "compat/win32/FileTimes.h"
#include "compat/win32/winbase.h"

#include <time.h>

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count)
{
    struct timespec now;
    if (!count || clock_gettime(CLOCK_MONOTONIC, &now) != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    count->QuadPart = (LONGLONG)now.tv_sec * 1000000000 + now.tv_nsec;
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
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
    if (!localtime_r(&seconds, &parts))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int64_t shifted = (int64_t)value + (int64_t)parts.tm_gmtoff * 10000000;
    *local = compat::ToFileTime(shifted < 0 ? 0 : (uint64_t)shifted);
    return TRUE;
}
