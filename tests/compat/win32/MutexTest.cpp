// Mutexes: recursive ownership, timed waits against another owner, release by a non-owner,
// abandonment when the owner thread ends, and mutual exclusion under contention.
#include "compat/win32/windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace
{
// Gives worker threads a mutex to take, hold, release or abandon, and checks what the test's
// thread and the workers each see of it. Ownership belongs to a thread, so another owner's view
// needs a real second thread. The tests that use workers keep a Shared on their stack, hand its
// address to them and wait for them to end before it goes out of scope. The wait results and
// errors in result are plain data, read after that wait; holding and release are atomic because
// both sides use them while running.
struct Shared
{
    HANDLE mutex = nullptr;
    DWORD result = 0;
    // Set once the holder owns the mutex, so a test that has seen it true cannot win the mutex by
    // being early.
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    // Deliberately not atomic: the mutex alone has to keep increments from being lost.
    long counter = 0;
};

DWORD WINAPI TryOnce(LPVOID parameter)
{
    Shared* shared = static_cast<Shared*>(parameter);
    // A timeout of 0 makes this a poll: a mutex owned elsewhere gives WAIT_TIMEOUT at once instead
    // of blocking.
    shared->result = WaitForSingleObject(shared->mutex, 0);
    // An abandoned mutex is acquired too, so both results need a release; after a timeout this
    // thread owns nothing to give back.
    if (shared->result == WAIT_OBJECT_0 || shared->result == WAIT_ABANDONED)
        ReleaseMutex(shared->mutex);
    return 0;
}

DWORD WINAPI HoldUntilReleased(LPVOID parameter)
{
    Shared* shared = static_cast<Shared*>(parameter);
    WaitForSingleObject(shared->mutex, INFINITE);
    shared->holding = true;
    while (!shared->release)
        Sleep(1);
    ReleaseMutex(shared->mutex);
    return 0;
}

// Returns without releasing, so the mutex is abandoned when the thread ends. The stored result
// proves that it was really taken first.
DWORD WINAPI TakeAndEnd(LPVOID parameter)
{
    Shared* shared = static_cast<Shared*>(parameter);
    shared->result = WaitForSingleObject(shared->mutex, INFINITE);
    return 0;
}

DWORD WINAPI TryRelease(LPVOID parameter)
{
    Shared* shared = static_cast<Shared*>(parameter);
    // The last error is kept per thread, so it has to be read here; the test's thread could not
    // see it.
    shared->result = ReleaseMutex(shared->mutex) ? ERROR_SUCCESS : GetLastError();
    return 0;
}

DWORD WINAPI Increment(LPVOID parameter)
{
    Shared* shared = static_cast<Shared*>(parameter);
    for (int i = 0; i < 20000; ++i)
    {
        WaitForSingleObject(shared->mutex, INFINITE);
        ++shared->counter;
        ReleaseMutex(shared->mutex);
    }
    return 0;
}

// Runs one worker to its end, so that result can be read without a race afterwards. A failed
// ASSERT leaves only this helper, not the calling test.
void RunToEnd(LPTHREAD_START_ROUTINE function, Shared& shared)
{
    HANDLE thread = CreateThread(nullptr, 0, function, &shared, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
}

TEST(MutexTest, OwnerMayLockRecursively)
{
    Shared shared;
    shared.mutex = CreateMutexA(nullptr, FALSE, nullptr);
    ASSERT_NE(shared.mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(shared.mutex, 0), WAIT_OBJECT_0);
    // The owner's second wait returns at once even with INFINITE and raises the hold count to 2.
    // The release below lowers it to 1, the one after the probe to 0.
    EXPECT_EQ(WaitForSingleObject(shared.mutex, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(shared.mutex));
    // Still held once: another thread cannot take it.
    RunToEnd(TryOnce, shared);
    EXPECT_EQ(shared.result, WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(shared.mutex));
    // Clears the error so that ERROR_NOT_OWNER can only come from the surplus release: the third
    // one against two waits.
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(shared.mutex));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    // The refused release must not disturb the free mutex; another thread can still take it.
    RunToEnd(TryOnce, shared);
    EXPECT_EQ(shared.result, WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(shared.mutex));
}

TEST(MutexTest, InitialOwnerHoldsIt)
{
    Shared shared;
    // TRUE makes the creating thread the owner with one hold, without a wait.
    shared.mutex = CreateMutexA(nullptr, TRUE, nullptr);
    RunToEnd(TryOnce, shared);
    EXPECT_EQ(shared.result, WAIT_TIMEOUT);
    // A refused release by a stranger must leave the ownership alone, which the owner's own
    // successful release then confirms.
    RunToEnd(TryRelease, shared);
    EXPECT_EQ(shared.result, ERROR_NOT_OWNER);
    EXPECT_TRUE(ReleaseMutex(shared.mutex));
    RunToEnd(TryOnce, shared);
    EXPECT_EQ(shared.result, WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(shared.mutex));
}

TEST(MutexTest, TimedWaitAgainstAnotherOwner)
{
    Shared shared;
    shared.mutex = CreateMutexA(nullptr, FALSE, nullptr);
    HANDLE holder = CreateThread(nullptr, 0, HoldUntilReleased, &shared, 0, nullptr);
    while (!shared.holding)
        Sleep(1);
    EXPECT_EQ(WaitForSingleObject(shared.mutex, 0), WAIT_TIMEOUT);
    // Taken before the wait, so the measured span covers the full timeout. Only the lower bound is
    // checked, since scheduling may make the wait longer.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(shared.mutex, 20), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    EXPECT_FALSE(ReleaseMutex(shared.mutex));

    shared.release = true;
    // Blocks until the holder wakes from its sleep, sees the flag and releases; the mutex then
    // belongs to this thread and needs its own release.
    EXPECT_EQ(WaitForSingleObject(shared.mutex, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(shared.mutex));
    EXPECT_EQ(WaitForSingleObject(holder, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(holder));
    EXPECT_TRUE(CloseHandle(shared.mutex));
}

TEST(MutexTest, EndedOwnerAbandonsTheMutexOnce)
{
    Shared shared;
    shared.mutex = CreateMutexA(nullptr, FALSE, nullptr);
    RunToEnd(TakeAndEnd, shared);
    ASSERT_EQ(shared.result, WAIT_OBJECT_0);

    // The next waiter gets both the mutex and the news that its owner died holding it.
    EXPECT_EQ(WaitForSingleObject(shared.mutex, 0), WAIT_ABANDONED);
    // The abandoned wait gave real ownership, so a probe from another thread times out.
    RunToEnd(TryOnce, shared);
    EXPECT_EQ(shared.result, WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(shared.mutex));
    // The abandonment is reported once: after a normal release, the next wait gives plain
    // WAIT_OBJECT_0.
    EXPECT_EQ(WaitForSingleObject(shared.mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(shared.mutex));

    // Abandoned while its handle is already closed: nothing is left behind.
    RunToEnd(TakeAndEnd, shared);
    EXPECT_TRUE(CloseHandle(shared.mutex));
}

TEST(MutexTest, ClosingAMutexHeldByAnotherThreadIsSafe)
{
    Shared shared;
    shared.mutex = CreateMutexA(nullptr, FALSE, nullptr);
    HANDLE holder = CreateThread(nullptr, 0, HoldUntilReleased, &shared, 0, nullptr);
    while (!shared.holding)
        Sleep(1);
    // The holder still owns the mutex here and calls ReleaseMutex on the closed handle later. It
    // ignores that result, so the test asks only that the thread comes to its end.
    EXPECT_TRUE(CloseHandle(shared.mutex));
    shared.release = true;
    EXPECT_EQ(WaitForSingleObject(holder, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(holder));
}

TEST(MutexTest, ExcludesConcurrentOwners)
{
    Shared shared;
    shared.mutex = CreateMutexA(nullptr, FALSE, nullptr);
    HANDLE threads[4];
    for (HANDLE& thread : threads)
        thread = CreateThread(nullptr, 0, Increment, &shared, 0, nullptr);
    for (HANDLE thread : threads)
    {
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    // Four threads of 20000 increments make 80000; two owners at once could read the same value
    // and lose one.
    EXPECT_EQ(shared.counter, 4 * 20000);
    EXPECT_TRUE(CloseHandle(shared.mutex));
}

TEST(MutexTest, NamedMutexesAreRefused)
{
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, "Global\\name"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}
} // namespace
