// Threads: created suspended, started, waited for with and without a limit, killed, released.
#include "korvan/platform/Thread.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>

using namespace Korvan;

namespace
{
// What a test thread shares with the test: it counts its runs and holds on until the gate opens.
struct Shared
{
    std::atomic<int> runs{0};
    std::atomic<bool> gate{true};
    std::atomic<bool> finished{false};
};

uint32_t Work(void* parameter)
{
    Shared* shared = static_cast<Shared*>(parameter);
    shared->runs++;
    while (!shared->gate.load())
        Thread::Sleep(1);
    shared->finished = true;
    return 7;
}

// Waits, within a generous bound, for a thread that no Thread object describes any more.
bool Eventually(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 5000 && !flag.load(); i++)
        Thread::Sleep(1);
    return flag.load();
}
} // namespace

TEST(ThreadTest, StartsSuspendedAndRunsAfterStart)
{
    Shared shared;
    Managed<Thread> thread(Thread::Create(Work, &shared));
    EXPECT_FALSE(thread->Wait(0));
    EXPECT_FALSE(thread->Wait(20));
    EXPECT_EQ(shared.runs.load(), 0);

    // The previous suspend count comes back: 1 for a thread made suspended.
    EXPECT_EQ(thread->Start(), 1);
    EXPECT_TRUE(thread->Wait(-1));
    EXPECT_EQ(shared.runs.load(), 1);
    EXPECT_TRUE(thread->Wait(-1));
    EXPECT_TRUE(thread->Wait(0));
    EXPECT_EQ(thread->Resume(), 0);
}

TEST(ThreadTest, WaitsWithAndWithoutALimit)
{
    Shared shared;
    shared.gate = false;
    Managed<Thread> thread(Thread::Create(Work, &shared));
    thread->Start();
    EXPECT_FALSE(thread->Wait(0));
    EXPECT_FALSE(thread->Wait(10));
    shared.gate = true;
    EXPECT_TRUE(thread->Wait(-1));
    EXPECT_TRUE(shared.finished.load());
}

TEST(ThreadTest, SuspendCountsOfAThreadNotYetRunning)
{
    Shared shared;
    Managed<Thread> thread(Thread::Create(Work, &shared));
    EXPECT_EQ(thread->Suspend(), 1);
    EXPECT_EQ(thread->Start(), 2);
    EXPECT_FALSE(thread->Wait(10));
    EXPECT_EQ(shared.runs.load(), 0);
    EXPECT_EQ(thread->Resume(), 1);
    EXPECT_TRUE(thread->Wait(-1));
    EXPECT_EQ(shared.runs.load(), 1);
}

// Kill closes the handle once; afterwards nothing, the destructor included, touches it again.
TEST(ThreadTest, KillClosesOnce)
{
    Shared shared;
    {
        Managed<Thread> thread(Thread::Create(Work, &shared));
        EXPECT_NE(thread->Kill(), 0);
        EXPECT_EQ(thread->Kill(), 0);
        EXPECT_FALSE(thread->Wait(0));
        EXPECT_EQ(thread->Start(), -1);
    }
    EXPECT_EQ(shared.runs.load(), 0);

    Managed<Thread> ended(Thread::Create(Work, &shared));
    ended->Start();
    ASSERT_TRUE(ended->Wait(-1));
    EXPECT_NE(ended->Kill(), 0);
    EXPECT_FALSE(ended->Wait(-1));
}

// Releasing the handle of a running thread leaves the thread to finish its work.
TEST(ThreadTest, ReleasingARunningThreadDoesNotEndIt)
{
    Shared shared;
    shared.gate = false;
    Thread* thread = Thread::Create(Work, &shared);
    thread->Start();
    for (int i = 0; i < 5000 && shared.runs.load() == 0; i++)
        Thread::Sleep(1);
    ASSERT_EQ(shared.runs.load(), 1);
    thread->Release();
    shared.gate = true;
    EXPECT_TRUE(Eventually(shared.finished));
}

// A thread released before it was started never runs.
TEST(ThreadTest, ReleasedBeforeStartNeverRuns)
{
    Shared shared;
    Thread::Create(Work, &shared)->Release();
    Managed<Thread> marker(Thread::Create(Work, &shared));
    marker->Start();
    EXPECT_TRUE(marker->Wait(-1));
    EXPECT_EQ(shared.runs.load(), 1);
}

TEST(ThreadTest, FailedCreationIsReported)
{
    try
    {
        Thread::Create(nullptr, nullptr);
        FAIL() << "no exception";
    }
    catch (const Exception& e)
    {
        EXPECT_STREQ(e.GetMessage().GetCString(), "Unable to create thread");
    }
}

TEST(ThreadTest, SleepLastsAtLeastItsTime)
{
    auto start = std::chrono::steady_clock::now();
    Thread::Sleep(10);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
}
