// The performance counter and the wall-clock FILETIMEs with the local zone's offset.
#include "compat/win32/windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
uint64_t Value(const FILETIME& time)
{
    return ((uint64_t)time.dwHighDateTime << 32) | time.dwLowDateTime;
}

FILETIME Make(uint64_t value)
{
    FILETIME time;
    time.dwLowDateTime = (DWORD)value;
    time.dwHighDateTime = (DWORD)(value >> 32);
    return time;
}

TEST(ClockTest, PerformanceCounterIsMonotonicNanoseconds)
{
    LARGE_INTEGER frequency, first, second;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 1000000000);
    ASSERT_TRUE(QueryPerformanceCounter(&first));
    Sleep(5);
    ASSERT_TRUE(QueryPerformanceCounter(&second));
    EXPECT_GE(second.QuadPart - first.QuadPart, 5000000);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(ClockTest, SystemTimeCountsFrom1601)
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const int64_t unixSeconds = (int64_t)(Value(now) / 10000000) - 11644473600;
    EXPECT_LE(std::llabs(unixSeconds - (int64_t)std::time(nullptr)), 2);
}

class LocalTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* zone = std::getenv("TZ");
        hadZone = zone != nullptr;
        if (zone)
            savedZone = zone;
    }
    void TearDown() override
    {
        if (hadZone)
            setenv("TZ", savedZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool hadZone = false;
    std::string savedZone;
};

TEST_F(LocalTimeTest, AddsTheZoneOffsetOfThatMoment)
{
    const uint64_t january = 132223104000000000ull; // 2020-01-01 00:00 UTC
    const uint64_t july = 132380352000000000ull;    // 2020-07-01 00:00 UTC
    const int64_t hour = 36000000000ll;
    struct Case
    {
        const char* zone;
        uint64_t utc;
        int64_t offset;
    };
    const Case cases[] = {
        {"UTC0", january, 0},
        {"XST-2", january, 2 * hour},
        {"YST5", july, -5 * hour},
        {"CET-1CEST,M3.5.0,M10.5.0/3", january, hour},
        {"CET-1CEST,M3.5.0,M10.5.0/3", july, 2 * hour},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.zone);
        setenv("TZ", c.zone, 1);
        tzset();
        const FILETIME utc = Make(c.utc);
        FILETIME local;
        ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
        EXPECT_EQ((int64_t)(Value(local) - c.utc), c.offset);
    }
    EXPECT_FALSE(FileTimeToLocalFileTime(nullptr, nullptr));
}
} // namespace
