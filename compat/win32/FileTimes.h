// Conversions between POSIX times and FILETIMEs (100-nanosecond units since 1 January 1601).
#pragma once

#include "compat/win32/windef.h"

#include <ctime>

namespace compat
{
// 100-nanosecond units between 1601-01-01 and 1970-01-01.
constexpr uint64_t UnixEpochInFileTime = 116444736000000000ull;

inline FILETIME ToFileTime(uint64_t value)
{
    FILETIME time;
    time.dwLowDateTime = (DWORD)(value & 0xffffffffu);
    time.dwHighDateTime = (DWORD)(value >> 32);
    return time;
}

inline uint64_t FromFileTime(const FILETIME& time)
{
    return ((uint64_t)time.dwHighDateTime << 32) | time.dwLowDateTime;
}

// Times before 1601 are clamped to 0.
inline FILETIME ToFileTime(const struct timespec& unixTime)
{
    const int64_t ticks = (int64_t)unixTime.tv_sec * 10000000 + unixTime.tv_nsec / 100;
    if (ticks < -(int64_t)UnixEpochInFileTime)
        return ToFileTime(0);
    return ToFileTime((uint64_t)(ticks + (int64_t)UnixEpochInFileTime));
}
} // namespace compat
