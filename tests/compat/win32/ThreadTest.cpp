// Threads: created suspended, started by ResumeThread, suspend counts, termination before the start,
// waits for the end, Sleep, and refused handles.
#include "compat/win32/windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace
{
// Starts threads on small routines and uses the atomic run count in Probe as evidence of whether,
// and how often, a routine ran. Suspension is counted before the start only; once a thread runs,
// suspending and terminating it are refused. The tests wait for a started thread to end before
// their Probe leaves the stack, as the routines write to it through a bare pointer.
struct Probe
{
    std::atomic<int> runs{0};
    std::atomic<bool> release{false};
};

DWORD WINAPI CountRun(LPVOID parameter)
{
    static_cast<Probe*>(parameter)->runs++;
    return 7;
}

// Counts itself before looping, so a test can wait for runs to leave 0 and know that the thread is
// inside the routine.
DWORD WINAPI RunUntilReleased(LPVOID parameter)
{
    Probe* probe = static_cast<Probe*>(parameter);
    probe->runs++;
    while (!probe->release)
        Sleep(1);
    return 0;
}

TEST(ThreadTest, SuspendedThreadRunsOnlyAfterResume)
{
    Probe probe;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, CountRun, &probe, CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    // The poll above could pass merely because the thread had no time yet; 20 ms gives a wrongly
    // started one a chance to run.
    EXPECT_EQ(WaitForSingleObject(thread, 20), WAIT_TIMEOUT);
    EXPECT_EQ(probe.runs, 0);

    // The answer is the count before the call: 1 means it has now dropped to 0 and the thread
    // starts.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(probe.runs, 1);
    // An ended thread stays signalled and is not resumed again.
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    // The count was already 0, so 0 comes back and runs stays at 1.
    EXPECT_EQ(ResumeThread(thread), 0u);
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_EQ(probe.runs, 1);
}

TEST(ThreadTest, ThreadWithoutSuspensionRunsAtOnce)
{
    Probe probe;
    DWORD first = 0, second = 0;
    HANDLE a = CreateThread(nullptr, 0, CountRun, &probe, 0, &first);
    HANDLE b = CreateThread(nullptr, 0, CountRun, &probe, 0, &second);
    EXPECT_NE(first, second);
    EXPECT_EQ(WaitForSingleObject(a, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(b, INFINITE), WAIT_OBJECT_0);
    // Both threads add to the same counter; it is exact because the increment is atomic and both
    // have ended.
    EXPECT_EQ(probe.runs, 2);
    EXPECT_TRUE(CloseHandle(a));
    EXPECT_TRUE(CloseHandle(b));
}

// Each call answers with the count before it. From 1, two suspensions answer 1 and 2 and leave 3;
// two resumes answer 3 and 2 and leave 1, so the wait still times out. The last resume answers 1,
// reaches 0 and starts the thread.
TEST(ThreadTest, SuspendCountsNestBeforeTheStart)
{
    Probe probe;
    HANDLE thread = CreateThread(nullptr, 0, CountRun, &probe, CREATE_SUSPENDED, nullptr);
    EXPECT_EQ(SuspendThread(thread), 1u);
    EXPECT_EQ(SuspendThread(thread), 2u);
    EXPECT_EQ(ResumeThread(thread), 3u);
    EXPECT_EQ(ResumeThread(thread), 2u);
    EXPECT_EQ(WaitForSingleObject(thread, 10), WAIT_TIMEOUT);
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(probe.runs, 1);
    EXPECT_TRUE(CloseHandle(thread));
}

TEST(ThreadTest, RunningThreadIsNeitherSuspendedNorKilled)
{
    Probe probe;
    HANDLE thread = CreateThread(nullptr, 0, RunUntilReleased, &probe, 0, nullptr);
    // Without this wait the thread might not have started yet, and the refusals below apply to a
    // running one.
    while (probe.runs == 0)
        Sleep(1);
    EXPECT_EQ(SuspendThread(thread), (DWORD)-1);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(TerminateThread(thread, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    // Neither refused call may have ended the thread; it keeps looping until release is set.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    probe.release = true;
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    // Terminating an ended thread succeeds, as the engine's destructor expects.
    EXPECT_TRUE(TerminateThread(thread, 0));
    EXPECT_TRUE(CloseHandle(thread));
}

TEST(ThreadTest, TerminatedOrClosedBeforeStartNeverRuns)
{
    Probe probe;
    HANDLE terminated = CreateThread(nullptr, 0, CountRun, &probe, CREATE_SUSPENDED, nullptr);
    EXPECT_TRUE(TerminateThread(terminated, 0));
    // Termination before the start counts as an end, so even an INFINITE wait returns.
    EXPECT_EQ(WaitForSingleObject(terminated, INFINITE), WAIT_OBJECT_0);
    // The suspend count of 1 is still reported, but resuming a terminated thread does not start
    // it.
    EXPECT_EQ(ResumeThread(terminated), 1u);
    EXPECT_TRUE(CloseHandle(terminated));

    HANDLE closed = CreateThread(nullptr, 0, CountRun, &probe, CREATE_SUSPENDED, nullptr);
    EXPECT_TRUE(CloseHandle(closed));

    // A thread started afterwards runs; the two above had their chance before it ended.
    HANDLE later = CreateThread(nullptr, 0, CountRun, &probe, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(later, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(later));
    // All three threads share the probe, so a count of 1 belongs to the later thread alone.
    EXPECT_EQ(probe.runs, 1);
}

TEST(ThreadTest, StaleAndForeignHandlesAreRefused)
{
    Probe probe;
    HANDLE thread = CreateThread(nullptr, 0, CountRun, &probe, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(thread));

    // Clears the error so that ERROR_INVALID_HANDLE must come from the second close of the same
    // handle.
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(thread));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);
    EXPECT_EQ(ResumeThread(thread), (DWORD)-1);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);

    // A live handle of the wrong kind: the thread calls refuse it, and it can still be closed as a
    // mutex afterwards.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    EXPECT_EQ(ResumeThread(mutex), (DWORD)-1);
    EXPECT_EQ(SuspendThread(mutex), (DWORD)-1);
    EXPECT_FALSE(TerminateThread(mutex, 0));
    EXPECT_TRUE(CloseHandle(mutex));
}

TEST(ThreadTest, SleepWaitsAtLeastTheGivenTime)
{
    const auto start = std::chrono::steady_clock::now();
    Sleep(10);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
    // A zero sleep has no minimum to measure; it only has to return.
    Sleep(0);
}
} // namespace
