// The performance counter and the wall-clock FILETIMEs with the local zone's offset.
#include "compat/win32/TestClock.h"
#include "compat/win32/windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
// Checks the real counter and wall clock against known units, the conversion to local time under
// several time zones, and a counter that moves by fixed steps when an environment variable asks
// for it. Two helpers join and split the halves of a FILETIME so that times can be handled as one
// 64-bit number. TZ and the clock variable belong to the whole process, so the fixtures undo them
// after each test. A change to either takes effect only after tzset or ResetTestClock.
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
    // The frequency is 1000000000 per second, so a sleep of 5 ms is at least 5000000 counts.
    EXPECT_GE(second.QuadPart - first.QuadPart, 5000000);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(ClockTest, SystemTimeCountsFrom1601)
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // A FILETIME counts units of 100 ns, 10000000 to the second, from 1601; 11644473600 seconds
    // lie between that and the Unix epoch.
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
        // Copied, because the string getenv returns may change once a test calls setenv.
        if (zone)
            savedZone = zone;
    }
    void TearDown() override
    {
        if (hadZone)
            setenv("TZ", savedZone.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library keeps the zone it has parsed, so it must be told to read TZ again.
        tzset();
    }
    // Kept apart from the text because an unset TZ and an empty one are different states.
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
    // The sign in a POSIX zone is reversed: XST-2 is two hours ahead of UTC and YST5 five hours
    // behind. The last two rows share a zone with summer time, so the offset has to be that of the
    // converted moment, not of today.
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
        // The unsigned difference wraps for zones behind UTC; the cast turns it back into a
        // negative offset.
        EXPECT_EQ((int64_t)(Value(local) - c.utc), c.offset);
    }
    EXPECT_FALSE(FileTimeToLocalFileTime(nullptr, nullptr));
}
// The virtual clock of the test hook: still between Presents, exactly one step at each, the real clock
// again once the variable goes or does not parse.
class VirtualClockTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The variable goes first, since a reset with it still set would bring the virtual clock
        // back for the next test.
        unsetenv("KORVAN_TEST_CLOCK");
        compat::ResetTestClock();
    }
    static LONGLONG Count()
    {
        LARGE_INTEGER count;
        EXPECT_TRUE(QueryPerformanceCounter(&count));
        return count.QuadPart;
    }
};

TEST_F(VirtualClockTest, MovesOneStepPerPresentAndStandsStillBetween)
{
    setenv("KORVAN_TEST_CLOCK", "0.04", 1);
    compat::ResetTestClock();
    const LONGLONG first = Count();
    Sleep(3);
    EXPECT_EQ(first, Count());
    // Not 0, so that the 0 below must have been written by the call.
    double elapsed = -1;
    EXPECT_TRUE(compat::TestClockElapsed(elapsed));
    EXPECT_EQ(0.0, elapsed);
    for (int i = 0; i < 25; ++i)
        compat::AdvanceTestClock();
    // One step of 0.04 s is 40000000 counts, and 25 of them must add up to exactly one second with
    // no rounding drift.
    EXPECT_EQ(first + 25 * 40000000, Count());
    EXPECT_TRUE(compat::TestClockElapsed(elapsed));
    EXPECT_NEAR(1.0, elapsed, 1e-12);

    // Back to the real clock, which runs on.
    unsetenv("KORVAN_TEST_CLOCK");
    compat::ResetTestClock();
    EXPECT_FALSE(compat::TestClockElapsed(elapsed));
    const LONGLONG real = Count();
    compat::AdvanceTestClock();
    Sleep(2);
    EXPECT_GE(Count() - real, 2000000);
}

TEST_F(VirtualClockTest, AValueThatIsNoStepLeavesTheClockReal)
{
    // Besides zero, negatives and words, a number with trailing text is refused, and so are nan
    // and inf, though they parse as floating point.
    for (const char* text : {"", "0", "-1", "fast", "0.1s", "nan", "inf"})
    {
        SCOPED_TRACE(text);
        setenv("KORVAN_TEST_CLOCK", text, 1);
        compat::ResetTestClock();
        // Starts after the reset, so the warning must come from the first query of the clock,
        // which is when the variable is read.
        testing::internal::CaptureStderr();
        double elapsed = 0;
        EXPECT_FALSE(compat::TestClockElapsed(elapsed));
        EXPECT_EQ(std::string("KORVAN_TEST_CLOCK: \"") + text + "\" is no step in seconds above 0; the clock is real\n",
                  testing::internal::GetCapturedStderr());
    }
}
} // namespace
