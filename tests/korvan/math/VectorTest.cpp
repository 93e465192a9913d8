// Vector arithmetic, normalisation, cross product and rotation.
#include "korvan/math/Vector2t.h"
#include "korvan/math/Vector3t.h"
#include "korvan/math/Vector4t.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

using namespace Korvan::Math;

// Arrays of vectors go to the device as flat component arrays.
static_assert(sizeof(Vector2t<short>) == 4 && sizeof(Vector3t<float>) == 12 && sizeof(Vector4t<short>) == 8,
              "vectors hold exactly their components");
static_assert(sizeof(Vector4t<unsigned char>) == 4 && sizeof(Vector4t<float>) == 16, "no padding");
// Standard layout puts the first component at the address of the vector itself, which reading a
// vector through a component pointer depends on.
static_assert(std::is_standard_layout<Vector3t<float>>::value, "flat layout");

// A tolerance of 0 asks for exact equality, used where the arithmetic has no rounding. A NaN
// component fails at any tolerance.
static void ExpectNear(const Vector3t<float>& expected, const Vector3t<float>& actual,
                       float tolerance = 1e-6f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// The first two comparisons differ in y alone and in x alone, so one unequal component must be
// enough to make the vectors unequal.
TEST(VectorTest, IntVector2ComparesAndAddsComponentWise)
{
    Vector2t<int> a(1, 2);
    EXPECT_TRUE(a != Vector2t<int>(1, 3));
    EXPECT_TRUE(a != Vector2t<int>(0, 2));
    EXPECT_FALSE(a != Vector2t<int>(1, 2));

    Vector2t<int> sum = a + Vector2t<int>(3, 4);
    EXPECT_EQ(4, sum.x);
    EXPECT_EQ(6, sum.y);
    Vector2t<int> difference = a - Vector2t<int>(3, 5);
    EXPECT_EQ(-2, difference.x);
    EXPECT_EQ(-3, difference.y);
}

TEST(VectorTest, InPlaceOperatorsAndAssignmentReturnTheNewValue)
{
    Vector2t<int> a(1, 2);
    Vector2t<int> returned = (a += Vector2t<int>(10, 20));
    // Equality of these vectors is checked as "not unequal", through the same operator the test
    // above covers.
    EXPECT_FALSE(returned != Vector2t<int>(11, 22));
    EXPECT_FALSE(a != Vector2t<int>(11, 22));
    returned = (a -= Vector2t<int>(1, 2));
    EXPECT_FALSE(returned != Vector2t<int>(10, 20));
    EXPECT_FALSE(a != Vector2t<int>(10, 20));

    // The returned value is a copy: changing it leaves the vector alone.
    Vector3t<float> v(1, 2, 3);
    Vector3t<float> copy = (v += Vector3t<float>(1, 1, 1));
    copy.x = 100;
    EXPECT_EQ(100.0f, copy.x);
    EXPECT_EQ(2.0f, v.x);

    Vector4t<float> colour(1, 2, 3, 4);
    Vector4t<float> scaled = (colour *= Vector4t<float>(0.5f, 2, 0, -1));
    EXPECT_TRUE(scaled == Vector4t<float>(0.5f, 4, 0, -4));
    EXPECT_TRUE(colour == Vector4t<float>(0.5f, 4, 0, -4));

    Vector2t<short> s(1, 2);
    Vector2t<short> t = (s = Vector2t<short>(-3, 7));
    EXPECT_EQ(-3, t.x);
    EXPECT_EQ(7, s.y);
}

TEST(VectorTest, ScalarProducts)
{
    Vector2t<float> step = Vector2t<float>(0.5f, -2.0f) * 4.0f;
    EXPECT_EQ(2.0f, step.x);
    EXPECT_EQ(-8.0f, step.y);
    // Doubling these values is exact in binary floating point, hence the zero tolerance.
    ExpectNear(Vector3t<float>(2, -4, 1), Vector3t<float>(1, -2, 0.5f) * 2.0f, 0);
}

TEST(VectorTest, ColourIsFourBytesInRgbaOrderAndEqualOnlyWhenAllBytesAre)
{
    Vector4t<unsigned char> colour(10, 20, 30, 255);
    // Any object may be read through an unsigned char pointer, so this looks at the real memory
    // order without breaking the aliasing rules.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&colour);
    EXPECT_EQ(10, bytes[0]);
    EXPECT_EQ(20, bytes[1]);
    EXPECT_EQ(30, bytes[2]);
    EXPECT_EQ(255, bytes[3]);
    EXPECT_TRUE(colour == Vector4t<unsigned char>(10, 20, 30, 255));
    // This colour differs only in the last byte and the next one only in the first, so a
    // comparison that skips either end is caught.
    EXPECT_FALSE(colour == Vector4t<unsigned char>(10, 20, 30, 254));
    EXPECT_FALSE(colour == Vector4t<unsigned char>(11, 20, 30, 255));

    // Value-initialisation, as the maps give absent keys, is four zeros.
    EXPECT_TRUE(Vector4t<unsigned char>() == Vector4t<unsigned char>(0, 0, 0, 0));
}

TEST(VectorTest, LengthAndNormalize)
{
    Vector3t<float> v(3, 0, 4);
    // The length is the square root of 9 + 0 + 16, which is exactly 5. Dividing by it gives 0.6
    // and 0.8, which floats only approximate.
    EXPECT_EQ(5.0f, v.GetLength());
    Vector3t<float> n = v.GetNormalized();
    ExpectNear(Vector3t<float>(0.6f, 0, 0.8f), n);
    EXPECT_EQ(3.0f, v.x) << "GetNormalized leaves the vector unchanged";
    v.Normalize();
    ExpectNear(Vector3t<float>(0.6f, 0, 0.8f), v);

    // A zero vector has no direction: normalising it neither throws nor leaves it at zero, but
    // turns all three components into NaN. Callers that may hold one have to test for it first.
    Vector3t<float> zero(0, 0, 0);
    zero.Normalize();
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z));
}

// Swapping the operands flips the sign, as the first two cases show. In the last one x is 2*6 -
// 3*5 = -3, y is 3*4 - 1*6 = 6 and z is 1*5 - 2*4 = -3.
TEST(VectorTest, CrossIsRightHanded)
{
    struct Case
    {
        Vector3t<float> a, b, expected;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
    };
    for (const Case& c : cases)
        ExpectNear(c.expected, c.a.Cross(c.b), 0);
}

// Angles are in radians. A positive quarter turn about +z takes +x to -y, where the right-hand
// rule would give +y; callers that mix this with matrix rotations must negate the angle. The half
// turn ends in the same place either way, so only the quarter turns show the direction.
TEST(VectorTest, RotateTurnsAgainstTheMatrixRotationAndKeepsTheLength)
{
    const float pi = 3.14159265f;
    struct Case
    {
        Vector3t<float> v;
        float angle;
        Vector3t<float> axis, expected;
    };
    const Case cases[] = {
        {{1, 0, 0}, pi / 2, {0, 0, 1}, {0, -1, 0}},
        {{0, 1, 0}, pi / 2, {0, 0, 1}, {1, 0, 0}},
        // The axis need not be of unit length.
        {{1, 0, 0}, pi / 2, {0, 0, 7}, {0, -1, 0}},
        {{0, 0, 2}, pi / 2, {1, 0, 0}, {0, 2, 0}},
        {{0, 0, 3}, pi, {0, 1, 0}, {0, 0, -3}},
        {{1.5f, -2, 0.25f}, 0, {0.3f, 0.4f, 0.5f}, {1.5f, -2, 0.25f}},
    };
    for (const Case& c : cases)
    {
        // Rotate changes the vector in place, so each case works on a copy and the length is taken
        // beforehand.
        Vector3t<float> v = c.v;
        float length = v.GetLength();
        v.Rotate(c.angle, c.axis);
        ExpectNear(c.expected, v, 1e-5f);
        EXPECT_NEAR(length, v.GetLength(), 1e-5f);
    }

    // A zero vector or a zero axis gives NaN instead of leaving the vector as it was, even though
    // the angle and the other argument are ordinary.
    Vector3t<float> zero(0, 0, 0);
    zero.Rotate(1.0f, Vector3t<float>(0, 0, 1));
    EXPECT_TRUE(std::isnan(zero.x));
    Vector3t<float> aboutNothing(1, 0, 0);
    aboutNothing.Rotate(1.0f, Vector3t<float>(0, 0, 0));
    EXPECT_TRUE(std::isnan(aboutNothing.x));
}
