// Scalar helpers, the pseudo-random generator and the integer rectangle.
#include "korvan/math/Scalar.h"
#include "korvan/math/Random.h"
#include "korvan/math/Rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Korvan::Math;

// The exact values pin the generator's arithmetic, so anything that relies on a seed replaying the
// same numbers changes as soon as one of these does.
TEST(ScalarTest, RandomRepeatsItsSequenceForASeed)
{
    Random one(1);
    EXPECT_EQ(32606, one.Next());
    EXPECT_EQ(44051, one.Next());
    EXPECT_EQ(10592, one.Next());
    EXPECT_EQ(36997, one.Next());

    // Seed 0 is usable too: the sequence does not stick at zero.
    Random zero(0);
    EXPECT_EQ(31269, zero.Next());
    EXPECT_EQ(25954, zero.Next());

    // The state wraps at 2^32 and the result stays within 16 bits.
    Random high(0xFFFFFFFFu);
    for (int i = 0; i < 1000; ++i)
    {
        int value = high.Next();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 65535);
    }
}

// Min gives its first argument unless the second is strictly smaller, and Max gives its second
// unless the first is strictly greater. Comparisons with NaN are false, so the same rule decides
// there: Min(1, NaN) is 1, but Max(1, NaN) is NaN.
TEST(ScalarTest, MinAndMaxPickWhichArgumentOnTiesAndNaN)
{
    // Positive and negative zero compare equal, so they show which argument came back.
    EXPECT_TRUE(std::signbit(Min(-0.0f, 0.0f)));
    EXPECT_FALSE(std::signbit(Min(0.0f, -0.0f)));
    EXPECT_FALSE(std::signbit(Max(-0.0f, 0.0f)));
    EXPECT_TRUE(std::signbit(Max(0.0f, -0.0f)));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan(Min(nan, 1.0f)));
    EXPECT_EQ(1.0f, Min(1.0f, nan));
    EXPECT_EQ(1.0f, Max(nan, 1.0f));
    EXPECT_TRUE(std::isnan(Max(1.0f, nan)));

    EXPECT_EQ(-2.5f, Min(3.0f, -2.5f));
    EXPECT_EQ(3.0f, Max(3.0f, -2.5f));
    EXPECT_EQ(-4, Min(-4, 7));
    EXPECT_EQ(7, Max(-4, 7));
}

// Both ends belong to the range. When they cross, the low end wins: 5 in 8..2 is above 2 and below
// 8, and comes back as 8.
TEST(ScalarTest, ClampKeepsValuesInRange)
{
    struct Case
    {
        int value, low, high, expected;
    };
    const Case cases[] = {{5, 0, 10, 5},
                          {-3, 0, 10, 0},
                          {12, 0, 10, 10},
                          {0, 0, 10, 0},
                          {10, 0, 10, 10},
                          // An empty range gives the low end.
                          {5, 8, 2, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Clamp(c.value, c.low, c.high)) << c.value << " in " << c.low << ".." << c.high;
}

TEST(ScalarTest, DegToRadAndMod)
{
    EXPECT_EQ(1.5707964f, DegToRad(90.0f));
    EXPECT_EQ(0.0f, DegToRad(0.0f));

    struct Case
    {
        float a, b, expected;
    };
    // The result takes the sign of the dividend, so -30 stays -30 and does not wrap round to 330.
    const Case cases[] = {{-30, 360, -30}, {400, 360, 40}, {-400, 360, -40}, {720, 360, 0}, {5.5f, 2, 1.5f}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Mod(c.a, c.b)) << c.a << " mod " << c.b;
}

TEST(ScalarTest, RectSizeCountsRightAndBottomAsOnePast)
{
    // 110 - 10 = 100 and 70 - 20 = 50, with no extra one added.
    Rect r(10, 20, 110, 70);
    EXPECT_EQ(100, r.GetWidth());
    EXPECT_EQ(50, r.GetHeight());

    Rect copy = (r = Rect(-5, -5, 5, 0));
    EXPECT_EQ(10, copy.GetWidth());
    EXPECT_EQ(5, r.GetHeight());
    EXPECT_EQ(-5, r.left);
    EXPECT_EQ(0, r.bottom);
}
