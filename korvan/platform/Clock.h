// The program's high-resolution clock and the local wall-clock time stamp.
#pragma once

#include <cstdint>

namespace Korvan
{

// Seconds since the first call anywhere in the program; never goes back.
double GetClockTime();

// The current local time in 100-nanosecond units since 1 January 1601.
uint64_t GetLocalTimeStamp();

} // namespace Korvan
