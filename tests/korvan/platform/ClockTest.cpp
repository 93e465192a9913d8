// The high-resolution clock and the local time stamp.
#include "korvan/platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace
{
TEST(ClockTest, StartsNearZeroAndNeverGoesBack)
{
    // Nothing else in this program reads the clock, so this is its first reading.
    // It counts from within this call: no more than the call itself took, however long that was.
    const auto before = std::chrono::steady_clock::now();
    const double first = Korvan::GetClockTime();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_GE(first, 0.0);
    EXPECT_LE(first, took + 1e-6);
    double previous = first;
    for (int i = 0; i < 10000; ++i)
    {
        const double now = Korvan::GetClockTime();
        ASSERT_GE(now, previous);
        previous = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Counts seconds, not ticks or milliseconds.
    const double later = Korvan::GetClockTime();
    EXPECT_GE(later - previous, 0.019);
    EXPECT_LT(later - previous, 10.0);
}

TEST(ClockTest, LocalTimeStampCountsHundredNanosecondsSince1601InTheLocalZone)
{
    const time_t now = time(nullptr);
    struct tm parts;
    localtime_r(&now, &parts);
    const long long expectedSeconds = (long long)now + parts.tm_gmtoff + 11644473600LL;
    const uint64_t stamp = Korvan::GetLocalTimeStamp();
    const long long seconds = (long long)(stamp / 10000000u);
    EXPECT_NEAR((double)seconds, (double)expectedSeconds, 2.0);
}
} // namespace
