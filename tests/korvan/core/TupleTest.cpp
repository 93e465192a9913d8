// Tuple: the hash and equality of windows into a shared int array.
#include "korvan/core/Tuple.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Korvan::Utils;

TEST(TupleTest, HashIsTheWrappingSumOfTheWindow)
{
    int values[] = {5, 7, -2, INT_MAX, 1, 0};
    struct Case
    {
        int start;
        int length;
        int hash;
    };
    // The first window adds 5 + 7 - 2 = 10. INT_MAX + 1 wraps to INT_MIN, and an empty window
    // hashes to 0.
    const Case cases[] = {{0, 3, 10}, {1, 1, 7}, {3, 2, INT_MIN}, {2, 0, 0}, {4, 2, 1}};
    for (const Case& c : cases)
    {
        Tuple tuple(c.start, c.length, values);
        EXPECT_EQ(c.start, tuple.start);
        EXPECT_EQ(c.length, tuple.length);
        // The tuple keeps a pointer to the caller's array and no copy, so the array must outlive
        // it.
        EXPECT_EQ(values, tuple.values);
        EXPECT_EQ(c.hash, tuple.hash);
        EXPECT_EQ(c.hash, Hash(tuple));
    }
}

TEST(TupleTest, WindowsAreEqualElementByElement)
{
    int values[] = {1, 2, 3, 1, 2, 4, 2, 1};
    Tuple first(0, 2, values);
    // The window at 3 also holds 1, 2, so equality looks at elements, not positions.
    EXPECT_TRUE(first == Tuple(3, 2, values));
    EXPECT_FALSE(first == Tuple(1, 2, values));
    // Same sum, other elements: same hash, different keys.
    EXPECT_EQ(Tuple(6, 2, values).hash, Tuple(0, 2, values).hash);
    EXPECT_FALSE(Tuple(6, 2, values) == first);
    // The first two elements agree, so only the length tells these apart.
    EXPECT_FALSE(Tuple(0, 3, values) == Tuple(3, 2, values));
    Tuple copy = first;
    EXPECT_TRUE(copy == first);
    EXPECT_EQ(first.values, copy.values);
}
