// Mutexes: recursive for their owner, timed for everyone else, handed on when abandoned.
#include "korvan/platform/Mutex.h"
#include "korvan/core/Managed.h"
#include "korvan/platform/Thread.h"

#include <atomic>
#include <gtest/gtest.h>

using namespace Korvan;

namespace
{
// Asks for the mutex from another thread, with the given limit, and gives it back when it got it.
struct Contender
{
    Mutex* mutex;
    int milliseconds;
    bool unlock = true;
    std::atomic<bool> got{false};
};

uint32_t Contend(void* parameter)
{
    Contender* c = static_cast<Contender*>(parameter);
    c->got = c->mutex->Lock(c->milliseconds);
    if (c->got && c->unlock)
        c->mutex->Unlock();
    return 0;
}

bool TryFromAnotherThread(Mutex* mutex, int milliseconds)
{
    Contender contender{mutex, milliseconds};
    Managed<Thread> thread(Thread::Create(Contend, &contender));
    thread->Start();
    thread->Wait(-1);
    return contender.got;
}

uint32_t Hold(void* parameter)
{
    // Ends while still owning the mutex.
    static_cast<Mutex*>(parameter)->Lock(-1);
    return 0;
}
} // namespace

TEST(MutexTest, RecursiveForItsOwner)
{
    Managed<Mutex> mutex(Mutex::Create());
    EXPECT_TRUE(TryFromAnotherThread(mutex.Get(), 0));

    EXPECT_TRUE(mutex->Lock(-1));
    EXPECT_TRUE(mutex->Lock(0));
    EXPECT_FALSE(TryFromAnotherThread(mutex.Get(), 0));
    EXPECT_NE(mutex->Unlock(), 0);
    // Still held once.
    EXPECT_FALSE(TryFromAnotherThread(mutex.Get(), 0));
    EXPECT_NE(mutex->Unlock(), 0);
    EXPECT_TRUE(TryFromAnotherThread(mutex.Get(), 0));
    // Nothing left to give back.
    EXPECT_EQ(mutex->Unlock(), 0);
}

TEST(MutexTest, TimedLockGivesUpOrWaitsForTheOwner)
{
    Managed<Mutex> mutex(Mutex::Create());
    ASSERT_TRUE(mutex->Lock(-1));
    EXPECT_FALSE(TryFromAnotherThread(mutex.Get(), 20));

    Contender waiting{mutex.Get(), -1};
    Managed<Thread> thread(Thread::Create(Contend, &waiting));
    thread->Start();
    EXPECT_FALSE(thread->Wait(20));
    mutex->Unlock();
    EXPECT_TRUE(thread->Wait(-1));
    EXPECT_TRUE(waiting.got.load());
}

TEST(MutexTest, OnlyTheOwnerUnlocks)
{
    Managed<Mutex> mutex(Mutex::Create());
    ASSERT_TRUE(mutex->Lock(-1));
    std::atomic<int> result{-1};
    struct Attempt
    {
        Mutex* mutex;
        std::atomic<int>* result;
    } attempt{mutex.Get(), &result};
    Managed<Thread> thread(Thread::Create(
        [](void* p) -> uint32_t
        {
            Attempt* a = static_cast<Attempt*>(p);
            *a->result = a->mutex->Unlock();
            return 0;
        },
        &attempt));
    thread->Start();
    ASSERT_TRUE(thread->Wait(-1));
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(TryFromAnotherThread(mutex.Get(), 0));
    EXPECT_NE(mutex->Unlock(), 0);
}

// The owner ended without unlocking: the next caller owns the mutex, and is told so.
TEST(MutexTest, AbandonedMutexIsOwnedByTheNextCaller)
{
    Managed<Mutex> mutex(Mutex::Create());
    Managed<Thread> holder(Thread::Create(Hold, mutex.Get()));
    holder->Start();
    ASSERT_TRUE(holder->Wait(-1));
    EXPECT_TRUE(mutex->Lock(0));
    EXPECT_FALSE(TryFromAnotherThread(mutex.Get(), 0));
    EXPECT_NE(mutex->Unlock(), 0);
    EXPECT_TRUE(TryFromAnotherThread(mutex.Get(), 0));
}
