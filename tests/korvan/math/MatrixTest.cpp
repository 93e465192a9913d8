// Matrix products, builders, inverse and text forms.
#include "korvan/core/Exception.h"
#include "korvan/core/String.h"
#include "korvan/math/Matrix3.h"
#include "korvan/math/Matrix4.h"
#include "korvan/math/Vector3t.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>

using namespace Korvan;
using namespace Korvan::Math;

// Matrices go to shader parameters straight from arrays and stacks of them.
static_assert(sizeof(Matrix4) == 16 * sizeof(float) && sizeof(Matrix3) == 9 * sizeof(float), "flat");
// A copy constructor or destructor written by hand in Matrix4 would stop the build here; while
// this holds, a matrix may be copied as plain bytes.
static_assert(std::is_trivially_copyable<Matrix4>::value, "copied element by element");

namespace
{
using KorvanTest::MessageOf;

// Elements go in storage order, column by column: the first four are the first column. The
// reference to an array of exactly 16 makes an array of another length a compile error.
Matrix4 FromElements(const float (&e)[16])
{
    Matrix4 m;
    for (int i = 0; i < 16; ++i)
        m[i] = e[i];
    return m;
}

// The tolerance is absolute and applies to each element; 0 asks for equal values, which suits two
// routes that should do the same arithmetic.
void ExpectMatrixNear(const Matrix4& expected, const Matrix4& actual, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
}

void ExpectMatrixNear(const Matrix3& expected, const Matrix3& actual, float tolerance = 1e-5f)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
}

void ExpectVectorNear(const Vector3t<float>& expected, const Vector3t<float>& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// A regular matrix with no zero on its diagonal and no symmetry.
const float kRegular[16] = {2, 1, 0, 0, 0, 3, 1, 0, 1, 0, 4, 0, 5, -6, 7, 1};

} // namespace

TEST(MatrixTest, DefaultIsIdentityInColumnMajorStorage)
{
    Matrix4 m;
    const float* data = m.GetData();
    // An element's index is column * 4 + row, so the diagonal is 0, 5, 10 and 15; with three rows
    // it is 0, 4 and 8.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, data[i]) << i;
    Matrix3 n;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(i % 4 == 0 ? 1.0f : 0.0f, n.GetData()[i]) << i;

    Matrix4 changed = FromElements(kRegular);
    changed.SetIdentity();
    ExpectMatrixNear(Matrix4::CreateIdentity(), changed, 0);
    n[3] = 9;
    n.SetIdentity();
    ExpectMatrixNear(Matrix3::CreateIdentity(), n, 0);

    // Elements 12 to 14 hold the translation.
    Matrix4 t = Matrix4::CreateTranslation(1, 2, 3);
    EXPECT_EQ(1.0f, t[12]);
    EXPECT_EQ(2.0f, t[13]);
    EXPECT_EQ(3.0f, t[14]);
}

TEST(MatrixTest, ProductAppliesTheRightOperandFirst)
{
    Matrix4 a = FromElements(kRegular);
    Matrix4 b = Matrix4::CreateRotation(30, 1, 2, 3) * Matrix4::CreateTranslation(-1, 4, 2);
    Vector3t<float> p(0.5f, -2, 3);
    // Transforming by b and then by a must match one transform by a * b. The two routes round
    // differently, hence the wider tolerance.
    ExpectVectorNear(a.Transform(b.Transform(p)), (a * b).Transform(p), 1e-4f);

    // Row r, column c of the product is the sum over k of a(r, k) * b(k, c).
    Matrix4 product = a * b;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0;
            // For r = 1 and c = 2 this is a[1] * b[8] + a[5] * b[9] + a[9] * b[10] + a[13] *
            // b[11]: a is walked along a row in steps of 4, b down a column.
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + r] * b[c * 4 + k];
            EXPECT_FLOAT_EQ(sum, product[c * 4 + r]);
        }

    Matrix3 m3 = a.GetMatrix3();
    Matrix3 r3 = Matrix3::CreateRotation(-50, 0, 1, 1);
    ExpectVectorNear(m3.Transform(r3.Transform(p)), (m3 * r3).Transform(p), 1e-4f);
}

TEST(MatrixTest, InPlaceProductMayBeGivenItself)
{
    Matrix4 a = FromElements(kRegular);
    // Worked out before a changes. In a *= a both operands are the object being written, so a
    // product that stored elements while still reading them would use half-updated values.
    Matrix4 expected = a * a;
    Matrix4 returned = (a *= a);
    ExpectMatrixNear(expected, a, 0);
    ExpectMatrixNear(expected, returned, 0);

    Matrix3 b = Matrix3::CreateRotation(20, 0, 0, 1);
    b *= b;
    ExpectMatrixNear(Matrix3::CreateRotation(40, 0, 0, 1), b);
}

TEST(MatrixTest, ElementWiseOperators)
{
    Matrix4 a = FromElements(kRegular);
    Matrix4 i;
    Matrix4 sum = a + i;
    Matrix4 difference = a - i;
    // A scalar is added to every element, not just to the diagonal. kRegular holds small whole
    // numbers, so the results are exact and can be compared without a tolerance.
    Matrix4 plus = a + 2.0f;
    Matrix4 minus = a - 2.0f;
    Matrix4 times = a * -3.0f;
    for (int k = 0; k < 16; ++k)
    {
        EXPECT_EQ(kRegular[k] + i[k], sum[k]);
        EXPECT_EQ(kRegular[k] - i[k], difference[k]);
        EXPECT_EQ(kRegular[k] + 2, plus[k]);
        EXPECT_EQ(kRegular[k] - 2, minus[k]);
        EXPECT_EQ(kRegular[k] * -3, times[k]);
    }

    Matrix3 m = Matrix3::CreateScale(2, 3, 4);
    // Comes to 1.5 * m + 1: a 2 on the diagonal gives 4 - 1 + 1 = 4, and a 0 beside it gives 1.
    Matrix3 m2 = (m + m) - m * 0.5f + 1.0f;
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(m[k] * 1.5f + 1.0f, m2[k]);
}

TEST(MatrixTest, TransposeSwapsRowsAndColumns)
{
    Matrix4 a = FromElements(kRegular);
    a.Transpose();
    // kRegular[1] is 1 and must end up in a[4], while the 0 of kRegular[4] goes to a[1]. A
    // symmetric matrix would not show whether anything moved.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(kRegular[c * 4 + r], a[r * 4 + c]);

    Matrix3 b = Matrix3::CreateRotation(33, 1, 1, 0);
    Matrix3 t = b;
    t.Transpose();
    // A rotation's transpose is its inverse.
    ExpectMatrixNear(Matrix3(), b * t);
}

TEST(MatrixTest, TransformOfPointsAndVectors)
{
    Matrix4 t = Matrix4::CreateTranslation(1, 2, 3);
    ExpectVectorNear(Vector3t<float>(1, 2, 3), t.Transform(Vector3t<float>(0, 0, 0)), 0);
    Vector4t<float> direction = t.Transform(Vector4t<float>(0, 0, 0, 0));
    EXPECT_TRUE(direction == Vector4t<float>(0, 0, 0, 0));
    Vector4t<float> point = t.Transform(Vector4t<float>(1, 1, 1, 1));
    EXPECT_TRUE(point == Vector4t<float>(2, 3, 4, 1));

    // The point form does not divide by the fourth component.
    Matrix4 projection = Matrix4::CreatePerspective(0, 90, 1, 1, 100);
    Vector3t<float> p = projection.Transform(Vector3t<float>(0, 0, -1));
    EXPECT_NEAR(0.0f, p.z, 1e-5f);
    // At z = -2 the fourth component becomes 2 and x is still 2; divided, x would be 1.
    Vector4t<float> q = projection.Transform(Vector4t<float>(2, 0, -2, 1));
    EXPECT_NEAR(2.0f, q.x, 1e-5f);
    EXPECT_NEAR(2.0f, q.w, 1e-5f);
}

TEST(MatrixTest, TranslateThenRotateRotatesPointsFirst)
{
    Matrix4 m;
    // Each call multiplies on the right, so the last one acts on the point first: (1, 0, 0) turns
    // to (0, 1, 0) and then moves to (10, 1, 0). The other order would give (0, 11, 0).
    m.Translate(10, 0, 0);
    m.Rotate(90, 0, 0, 1);
    ExpectVectorNear(Vector3t<float>(10, 1, 0), m.Transform(Vector3t<float>(1, 0, 0)));

    Matrix4 s;
    s.Scale(2, 3, 4);
    s.Translate(1, 1, 1);
    ExpectVectorNear(Vector3t<float>(4, 6, 8), s.Transform(Vector3t<float>(1, 1, 1)));

    Matrix3 n;
    n.Scale(2, 1, 1);
    n.Rotate(90, 0, 0, 1);
    ExpectVectorNear(Vector3t<float>(0, 1, 0), n.Transform(Vector3t<float>(1, 0, 0)));
    // The turn gives (-1, 0, 0) and the scale then doubles x. Scaling first would stop at (-1, 0,
    // 0).
    ExpectVectorNear(Vector3t<float>(-2, 0, 0), n.Transform(Vector3t<float>(0, 1, 0)));
}

TEST(MatrixTest, RotationIsRightHandedAndNormalisesItsAxis)
{
    struct Case
    {
        float angle, x, y, z;
        Vector3t<float> v, expected;
    };
    // Axes of length 2 and 3 must turn like unit axes. A turn of 120 degrees about (1, 1, 1)
    // carries x to y, y to z and z to x, and an angle of 0 moves nothing whatever the axis.
    const Case cases[] = {
        {90, 0, 0, 1, {1, 0, 0}, {0, 1, 0}},   {90, 0, 0, 2, {1, 0, 0}, {0, 1, 0}},
        {90, 1, 0, 0, {0, 1, 0}, {0, 0, 1}},   {90, 0, 1, 0, {0, 0, 1}, {1, 0, 0}},
        {-90, 0, 0, 1, {1, 0, 0}, {0, -1, 0}}, {180, 0, 3, 0, {1, 2, 3}, {-1, 2, -3}},
        {120, 1, 1, 1, {1, 0, 0}, {0, 1, 0}},  {0, 5, 1, 2, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        ExpectVectorNear(c.expected, Matrix3::CreateRotation(c.angle, c.x, c.y, c.z).Transform(c.v));
        ExpectVectorNear(c.expected, Matrix4::CreateRotation(c.angle, c.x, c.y, c.z).Transform(c.v));
    }

    ExpectMatrixNear(Matrix3::CreateRotation(90, 0, 0, 1), Matrix3::CreateRotation(90, 0, 0, 2), 1e-6f);
    Matrix4 r = Matrix4::CreateRotation(37, 1, -2, 0.5f);
    for (int i : {3, 7, 11, 12, 13, 14})
        EXPECT_EQ(0.0f, r[i]) << i;
    EXPECT_EQ(1.0f, r[15]);
    ExpectMatrixNear(Matrix3::CreateRotation(37, 1, -2, 0.5f), r.GetMatrix3(), 0);
}

TEST(MatrixTest, VectorRotateTurnsLikeTheMatrixByMinusTheAngle)
{
    const float axes[][3] = {{0, 0, 1}, {1, 2, 3}, {-0.5f, 0.25f, 4}};
    const float angles[] = {15, 90, -140, 270};
    const Vector3t<float> v(0.3f, -1.2f, 2.0f);
    for (const auto& a : axes)
        for (float degrees : angles)
        {
            Vector3t<float> rotated = v;
            // The vector takes its angle in radians and the matrix in degrees, and they turn in
            // opposite senses: 90 degrees here is matched by -90 below. Two of the axes are not of
            // unit length, so both have to treat such axes alike.
            rotated.Rotate(degrees / 180 * 3.1415927f, Vector3t<float>(a[0], a[1], a[2]));
            ExpectVectorNear(Matrix3::CreateRotation(-degrees, a[0], a[1], a[2]).Transform(v), rotated,
                             1e-4f);
        }
}

TEST(MatrixTest, PerspectiveMapsNearAndFarOntoTheConventionsDepthRange)
{
    // With a field of 90 degrees and aspect 1 the scale 1 / tan(45) is 1. Near 1 and far 100 give
    // 100 / (1 - 100) in both depth elements, and -1 in element 11 makes the fourth component
    // equal to -z.
    Matrix4 p = Matrix4::CreatePerspective(0, 90, 1, 1, 100);
    EXPECT_NEAR(1.0f, p[0], 1e-6f);
    EXPECT_NEAR(1.0f, p[5], 1e-6f);
    EXPECT_FLOAT_EQ(100.0f / (1 - 100), p[10]);
    EXPECT_FLOAT_EQ(100.0f / (1 - 100), p[14]);
    EXPECT_EQ(-1.0f, p[11]);
    EXPECT_EQ(0.0f, p[15]);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13})
        EXPECT_EQ(0.0f, p[i]) << i;

    // Convention 1 spreads depth over -1 to 1 instead of 0 to 1, so the depth elements become (1 +
    // 100) / (1 - 100) and 2 * 1 * 100 / (1 - 100).
    Matrix4 gl = Matrix4::CreatePerspective(1, 90, 1, 1, 100);
    EXPECT_FLOAT_EQ(-101.0f / 99, gl[10]);
    EXPECT_FLOAT_EQ(-200.0f / 99, gl[14]);

    struct Case
    {
        int convention;
        float nearDepth, farDepth;
    };
    const Case cases[] = {{0, 0, 1}, {1, -1, 1}};
    for (const Case& c : cases)
    {
        Matrix4 m = Matrix4::CreatePerspective(c.convention, 60, 16.0f / 9, 0.5f, 200);
        // The points lie on the view axis at the near and far distances, negative because the view
        // looks down -z. Transform does not divide, so the depth has to be divided by w here.
        Vector4t<float> n = m.Transform(Vector4t<float>(0, 0, -0.5f, 1));
        Vector4t<float> f = m.Transform(Vector4t<float>(0, 0, -200, 1));
        EXPECT_NEAR(c.nearDepth, n.z / n.w, 1e-5f) << c.convention;
        EXPECT_NEAR(c.farDepth, f.z / f.w, 1e-4f) << c.convention;
        // The aspect ratio narrows x: a point on the horizontal edge of the field lands on x = 1.
        float halfWidth = 200 * std::tan(30 * 3.141592f / 180) * 16 / 9;
        // Half of the 60 degree field gives the 30; at distance 200 that is a half height of about
        // 115.5, and 16 / 9 makes the half width about 205.3.
        Vector4t<float> edge = m.Transform(Vector4t<float>(halfWidth, 0, -200, 1));
        EXPECT_NEAR(1.0f, edge.x / edge.w, 1e-4f);
    }

    Matrix4 inPlace = Matrix4::CreateTranslation(1, 0, 0);
    inPlace.Perspective(1, 70, 1.5f, 1, 10);
    ExpectMatrixNear(Matrix4::CreateTranslation(1, 0, 0) * Matrix4::CreatePerspective(1, 70, 1.5f, 1, 10),
                     inPlace, 0);
}

TEST(MatrixTest, OrthographicMapsTheBoxOntoClipSpace)
{
    struct Case
    {
        int convention;
        float nearDepth;
    };
    const Case cases[] = {{0, 0}, {1, -1}};
    for (const Case& c : cases)
    {
        // The box runs from -2 to 6 in x, 1 to 5 in y and 1 to 11 in distance along -z. Its
        // middle, (2, 3, -6), lands halfway through the depth range: 0.5 for convention 0 and 0
        // for convention 1.
        Matrix4 m = Matrix4::CreateOrthographic(c.convention, -2, 6, 1, 5, 1, 11);
        ExpectVectorNear(Vector3t<float>(-1, -1, c.nearDepth), m.Transform(Vector3t<float>(-2, 1, -1)));
        ExpectVectorNear(Vector3t<float>(1, 1, 1), m.Transform(Vector3t<float>(6, 5, -11)));
        ExpectVectorNear(Vector3t<float>(0, 0, (c.nearDepth + 1) / 2),
                         m.Transform(Vector3t<float>(2, 3, -6)));
        EXPECT_EQ(1.0f, m[15]);

        Matrix4 inPlace = Matrix4::CreateScale(2, 2, 2);
        inPlace.Orthographic(c.convention, -2, 6, 1, 5, 1, 11);
        ExpectMatrixNear(Matrix4::CreateScale(2, 2, 2) * m, inPlace, 0);
    }
}

TEST(MatrixTest, LookAtMovesTheEyeToTheOriginLookingDownNegativeZ)
{
    Matrix4 m =
        Matrix4::CreateLookAt(Vector3t<float>(0, 0, 5), Vector3t<float>(0, 0, 0), Vector3t<float>(0, 1, 0));
    ExpectVectorNear(Vector3t<float>(0, 0, 0), m.Transform(Vector3t<float>(0, 0, 5)));
    ExpectVectorNear(Vector3t<float>(0, 0, -5), m.Transform(Vector3t<float>(0, 0, 0)));
    ExpectMatrixNear(m, Matrix4::CreateLookAt(0, 0, 5, 0, 0, 0, 0, 1, 0), 0);

    // Off axis, with an up vector that is not perpendicular to the view and not of unit length.
    Vector3t<float> eye(3, 4, 5), centre(1, 1, 1), up(0, 3, 1);
    Matrix4 v = Matrix4::CreateLookAt(eye, centre, up);
    float distance = (centre - eye).GetLength();
    ExpectVectorNear(Vector3t<float>(0, 0, 0), v.Transform(eye));
    ExpectVectorNear(Vector3t<float>(0, 0, -distance), v.Transform(centre));
    // Up is not perpendicular to the view here, so its image keeps a z part that is not checked;
    // it must have no sideways part and must point to positive y.
    Vector3t<float> above = v.Transform(eye + up);
    EXPECT_NEAR(0.0f, above.x, 1e-5f);
    EXPECT_GT(above.y, 0.0f);
    // The view is a rigid motion: its rotation part is orthonormal.
    Matrix3 r = v.GetMatrix3();
    Matrix3 rt = r;
    rt.Transpose();
    ExpectMatrixNear(Matrix3(), r * rt);

    Matrix4 inPlace = Matrix4::CreateScale(1, 2, 3);
    inPlace.LookAt(eye, centre, up);
    ExpectMatrixNear(Matrix4::CreateScale(1, 2, 3) * v, inPlace, 0);
    Matrix4 inPlaceFloats = Matrix4::CreateScale(1, 2, 3);
    inPlaceFloats.LookAt(3, 4, 5, 1, 1, 1, 0, 3, 1);
    ExpectMatrixNear(inPlace, inPlaceFloats, 0);
}

TEST(MatrixTest, InvertFindsTheInverseOfRegularMatrices)
{
    const float permutation[16] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    const float zeroCorners[16] = {0, 2, 0, 0, 3, 0, 0, 0, 0, 0, 0, 4, 0, 0, 5, 0};
    const Matrix4 cases[] = {
        FromElements(kRegular),
        FromElements(permutation), // element 0 is 0: found through the line swap
        FromElements(zeroCorners), // every diagonal element is 0
        Matrix4::CreateRotation(71, 1, 2, 3) * Matrix4::CreateTranslation(4, -5, 6) *
            Matrix4::CreateScale(2, 3, 4),
        Matrix4::CreatePerspective(0, 60, 1.5f, 1, 50),
    };
    for (const Matrix4& m : cases)
    {
        Matrix4 inverse = m;
        // Stops on failure, as there is then no inverse to check. A true inverse gives the
        // identity from either side, so both orders are tried.
        ASSERT_TRUE(inverse.Invert());
        ExpectMatrixNear(Matrix4(), m * inverse, 1e-4f);
        ExpectMatrixNear(Matrix4(), inverse * m, 1e-4f);
    }

    Matrix4 t = Matrix4::CreateTranslation(1, 2, 3);
    ASSERT_TRUE(t.Invert());
    ExpectMatrixNear(Matrix4::CreateTranslation(-1, -2, -3), t, 0);
}

TEST(MatrixTest, InvertOfASingularMatrixFailsAndLeavesItUnchanged)
{
    // Singular in three ways: a column of zeros, two equal columns, and nothing but zeros. Equal
    // columns hold nonzero numbers to divide by at first, so the failure shows only when
    // elimination is under way.
    const float zeroFirstColumn[16] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 9, 1, 0, 2, 1};
    const float equalColumns[16] = {1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 1, 1};
    const float zeroMatrix[16] = {};
    for (const float* e : {zeroFirstColumn, equalColumns, zeroMatrix})
    {
        Matrix4 m;
        for (int i = 0; i < 16; ++i)
            m[i] = e[i];
        EXPECT_FALSE(m.Invert());
        // A failed call must leave no partly eliminated work in the matrix, so every element is
        // compared exactly.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(e[i], m[i]) << i;
    }
}

TEST(MatrixTest, GetMatrix3TakesTheUpperLeftPart)
{
    Matrix3 part = FromElements(kRegular).GetMatrix3();
    // Leaves out 3, 7 and 11, the fourth row, and 12 to 15, the fourth column.
    const int from[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(kRegular[from[i]], part[i]) << i;
    ExpectMatrixNear(Matrix3(), Matrix4::CreateTranslation(1, 2, 3).GetMatrix3(), 0);
}

TEST(MatrixTest, TextFormListsTheElementsWithSixDecimals)
{
    EXPECT_STREQ("(1.000000, 0.000000, 0.000000, 0.000000, 0.000000, 1.000000, 0.000000, 0.000000, "
                 "0.000000, 0.000000, 1.000000, 0.000000, 0.000000, 0.000000, 0.000000, 1.000000)",
                 Matrix4().ToString().GetCString());
    EXPECT_STREQ("(1.000000, 0.000000, 0.000000, 0.000000, 1.000000, 0.000000, 0.000000, 0.000000, 1.000000)",
                 Matrix3().ToString().GetCString());

    Matrix4 t = Matrix4::CreateTranslation(-1.5f, 2.25f, 1000);
    // The seventh decimal is rounded away: 0.1234567 prints as 0.123457. Placed at index 1, it
    // comes out second, which shows that the text follows storage order.
    t[1] = 0.1234567f;
    EXPECT_STREQ("(1.000000, 0.123457, 0.000000, 0.000000, 0.000000, 1.000000, 0.000000, 0.000000, "
                 "0.000000, 0.000000, 1.000000, 0.000000, -1.500000, 2.250000, 1000.000000, 1.000000)",
                 t.ToString().GetCString());
}

TEST(MatrixTest, TextFormReadsBack)
{
    ExpectMatrixNear(Matrix4(), Matrix4(Matrix4().ToString()), 0);
    ExpectMatrixNear(Matrix3(), Matrix3(Matrix3().ToString()), 0);

    Matrix4 m = Matrix4::CreateRotation(33, 1, 2, 3) * Matrix4::CreateTranslation(-7.25f, 0.5f, 12);
    // Six decimals can be off by half a millionth, which the tolerance of 1e-6 covers.
    ExpectMatrixNear(m, Matrix4(m.ToString()), 1e-6f);
    Matrix3 n = Matrix3::CreateRotation(-12, 0, 1, 0) * 3.0f;
    ExpectMatrixNear(n, Matrix3(n.ToString()), 1e-6f);

    // Blanks and parentheses may stand anywhere; they are removed before the text is split.
    Matrix3 loose(String(" ( 1,2 ,3,( 4 ),5,6 , 7,8,-9.5 ) "));
    const float expected[9] = {1, 2, 3, 4, 5, 6, 7, 8, -9.5f};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(expected[i], loose[i]) << i;
}

TEST(MatrixTest, TextOfTheWrongShapeIsRefused)
{
    struct Case
    {
        const char* text;
        bool four;
        const char* message;
    };
    // A wrong number of pieces gives the Invalid message, the right number with a piece that is no
    // number the conversion message. A comma before the closing parenthesis leaves a ninth, empty
    // piece, so that text has the right count and fails in conversion.
    const Case cases[] = {
        {"(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)", true, "Invalid Matrix4 String"},
        {"(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17)", true, "Invalid Matrix4 String"},
        {"(1, 2, 3, 4, 5, 6, 7, 8, 9)", true, "Invalid Matrix4 String"},
        {"", true, "Invalid Matrix4 String"},
        {"(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)", false, "Invalid Matrix3 String"},
        {"(1, 2, 3, 4, 5, 6, 7, 8)", false, "Invalid Matrix3 String"},
        {"()", false, "Invalid Matrix3 String"},
        {"(1, 2, 3, 4, x, 6, 7, 8, 9)", false, "Unable to convert string to float"},
        {"(1, 2, 3, 4, 5, 6, 7, 8, )", false, "Unable to convert string to float"},
        {"(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, abc)", true,
         "Unable to convert string to float"},
    };
    for (const Case& c : cases)
    {
        String text(c.text);
        std::string message =
            c.four ? MessageOf([&] { Matrix4 m(text); }, 0) : MessageOf([&] { Matrix3 m(text); }, 0);
        EXPECT_EQ(c.message, message) << c.text;
    }
}
