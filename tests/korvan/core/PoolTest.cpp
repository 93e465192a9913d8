// Pool: slots handed out in order, whole blocks released, and every invalid free refused.
#include "korvan/core/Pool.h"
#include "korvan/core/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Korvan;

namespace
{

// Counts the live instances, so that the tests see when blocks are built and released.
struct Counted
{
    // Shared by every pool of this type, so the test that compares it sets it to 0 first.
    static int live;
    Counted() { live++; }
    Counted(const Counted&) { live++; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { live--; }
    // Makes a slot wider than one byte, so that the address one past a slot's start lies inside
    // that slot.
    double payload[2];
};
int Counted::live = 0;

// FAIL returns from this helper only, and the calling test carries on after the recorded failure.
template <typename T> void ExpectInvalidFree(Pool<T>& pool, T* p)
{
    try
    {
        pool.Free(p);
        FAIL() << "Pool::Free accepted an invalid pointer";
    }
    catch (Exception& e)
    {
        EXPECT_STREQ("Pool::Free(): Invalid pool pointer", e.GetMessage().GetCString());
        EXPECT_EQ(0, e.GetCode());
    }
}

} // namespace

TEST(PoolTest, HandsOutSlotsInOrderAndOpensABlockEvery256)
{
    Pool<int> pool(256);
    // Building the pool opens no block; the first Allocate does.
    EXPECT_EQ(0, pool.GetBlockCount());
    int* first = pool.Allocate();
    ASSERT_EQ(1, pool.GetBlockCount());
    EXPECT_EQ(pool.GetBlock(0), first);
    EXPECT_EQ(first + 1, pool.Allocate());
    for (int i = 2; i < 256; i++)
        EXPECT_EQ(first + i, pool.Allocate());
    EXPECT_EQ(1, pool.GetBlockCount());
    EXPECT_EQ(256, pool.GetLiveCount(0));

    // The 257th allocation finds the block full and takes slot 0 of a second one.
    int* next = pool.Allocate();
    ASSERT_EQ(2, pool.GetBlockCount());
    EXPECT_EQ(pool.GetBlock(1), next);
    EXPECT_EQ(1, pool.GetLiveCount(1));
}

TEST(PoolTest, ReleasingAnOlderBlockKeepsAllocatingInTheNewest)
{
    Pool<int> pool(256);
    int* first = pool.Allocate();
    for (int i = 1; i < 256; i++)
        pool.Allocate();
    // Slots 0 and 1 of the second block are in use before the first block is emptied.
    int* second = pool.Allocate();
    pool.Allocate();

    for (int i = 0; i < 256; i++)
        pool.Free(first + i);
    // The 256th Free leaves the older block without live slots and releases it, so the newer block
    // moves from index 1 to index 0.
    ASSERT_EQ(1, pool.GetBlockCount());
    EXPECT_EQ(second, pool.GetBlock(0));
    // Allocation goes on at slot 2 of the newest block, unaffected by the change of its index.
    EXPECT_EQ(second + 2, pool.Allocate());
}

TEST(PoolTest, ReleasingTheNewestBlockOpensAFreshOneAndNeverReusesAnOlderSlot)
{
    Pool<int> pool(4);
    int* older[4];
    for (int i = 0; i < 4; i++)
        older[i] = pool.Allocate();
    // The fifth allocation from blocks of four opens a second block, with this as its only live
    // slot.
    int* newest = pool.Allocate();
    pool.Free(older[0]);
    pool.Free(newest);
    ASSERT_EQ(1, pool.GetBlockCount());
    // The next index equals the block size, which marks the remaining block as used up. The next
    // Allocate therefore opens a new block, although slot 0 of the old one is free.
    EXPECT_EQ(4, pool.GetNextIndex());

    int* fresh = pool.Allocate();
    EXPECT_EQ(2, pool.GetBlockCount());
    for (int i = 0; i < 4; i++)
        EXPECT_NE(older[i], fresh);
    // The slot freed before is still refused: it was never handed out again.
    ExpectInvalidFree(pool, older[0]);
}

TEST(PoolTest, AllocatingAndFreeingOneSlotNeverHoldsMoreThanOneBlock)
{
    Pool<int> pool(256);
    for (int i = 0; i < 1000; i++)
    {
        int* p = pool.Allocate();
        EXPECT_EQ(1, pool.GetBlockCount());
        pool.Free(p);
        // Freeing the only live slot releases the block at once, so each round starts without any
        // block.
        ASSERT_EQ(0, pool.GetBlockCount());
    }
}

TEST(PoolTest, RefusesEveryPointerItDidNotHandOutAndChangesNothing)
{
    Pool<Counted> pool(8);
    Pool<Counted> other(8);
    Counted* a = pool.Allocate();
    Counted* b = pool.Allocate();
    Counted* foreign = other.Allocate();
    // Leaves slot 0 live and slot 1 freed, with the next index at 2. These are the numbers that
    // each refused Free below must leave unchanged.
    pool.Free(b);
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(pool.GetBlock(0));

    struct Case
    {
        const char* what;
        Counted* pointer;
    };
    const Case cases[] = {
        {"null", nullptr},
        {"one past the block", const_cast<Counted*>(pool.GetBlock(0)) + 8},
        {"a slot of another pool", foreign},
        {"inside a slot", reinterpret_cast<Counted*>(start + 1)},
        {"a slot not handed out yet", a + 2},
        {"a slot freed before", b},
        // Differs from a slot only above the low 32 bits.
        {"a far address with the same low bits",
         reinterpret_cast<Counted*>(reinterpret_cast<std::uintptr_t>(a) ^ (std::uintptr_t(1) << 40))},
    };
    for (const Case& c : cases)
    {
        // Adds the name of the case to any failure reported from inside the helper.
        SCOPED_TRACE(c.what);
        ExpectInvalidFree(pool, c.pointer);
        EXPECT_EQ(1, pool.GetBlockCount());
        EXPECT_EQ(1, pool.GetLiveCount(0));
        EXPECT_EQ(2, pool.GetNextIndex());
    }
    // The live slot is still the pool's, and freeing it releases the block.
    pool.Free(a);
    EXPECT_EQ(0, pool.GetBlockCount());
}

TEST(PoolTest, BlocksConstructAndDestroyTheirElementsAsAWhole)
{
    Counted::live = 0;
    {
        Pool<Counted> pool(16);
        EXPECT_EQ(0, Counted::live);
        Counted* p = pool.Allocate();
        // One Allocate constructs all 16 elements of the block, not just the slot handed out.
        EXPECT_EQ(16, Counted::live);
        pool.Free(p);
        EXPECT_EQ(0, Counted::live);
        for (int i = 0; i < 20; i++)
            pool.Allocate();
        // Twenty slots need two blocks of 16, so 32 instances live, including the 12 not handed
        // out.
        EXPECT_EQ(32, Counted::live);
    }
    // Destroying the pool released the blocks that still held live slots.
    EXPECT_EQ(0, Counted::live);
}
