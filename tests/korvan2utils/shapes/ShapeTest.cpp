// Shapes moved by matrices, their centres, clones and names, and the plane's point and volume tests.
#include "korvan/core/Managed.h"
#include "korvan2utils/shapes/BoxAligned.h"
#include "korvan2utils/shapes/ChamferCylinder.h"
#include "korvan2utils/shapes/Frustum.h"
#include "korvan2utils/shapes/Line.h"
#include "korvan2utils/shapes/Plane.h"
#include "korvan2utils/shapes/Point.h"
#include "korvan2utils/shapes/Sphere.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Korvan;
using namespace Korvan::Utils::Shapes;
using V = Korvan::Math::Vector3t<float>;
using M = Korvan::Math::Matrix4;

namespace
{
using KorvanTest::MessageOf;
using KorvanTest::NoException;

// Moves shapes by matrices or asks them questions, and compares the results with values worked out
// by hand. In a matrix product the right factor acts on the point first. The plane tests cover the
// signed distance, positive on the side the normal points to, and the answers for points, spheres
// and boxes in front or behind. Clones, kinds and type names follow, with the messages of methods
// that a shape does not implement.
void ExpectNear(const V& actual, const V& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(ShapeTest, SpheresMoveTheirCentreAndScaleTheirRadiusByTheLongestAxis)
{
    Sphere sphere(V(1, 2, 3), 2);
    // Scale by 3 first, then translate by (10, 0, 0).
    sphere.Transform(M::CreateTranslation(10, 0, 0) * M::CreateScale(3, 3, 3));
    // (1, 2, 3) * 3 + (10, 0, 0) = (13, 6, 9); with the translation first, x would be 33.
    ExpectNear(sphere.center, V(13, 6, 9));
    EXPECT_FLOAT_EQ(sphere.radius, 6);

    Sphere stretched(V(0, 0, 0), 1.5f);
    // The factors differ per axis and a sphere cannot stretch, so the largest counts: 1.5 * 4 = 6.
    stretched.Transform(M::CreateScale(1, 4, 2));
    EXPECT_FLOAT_EQ(stretched.radius, 6);
}

TEST(ShapeTest, BoxesStayAlignedAndContainTheMovedBox)
{
    BoxAligned box(V(-1, -1, -1), V(1, 1, 1));
    // The corner (1, 1) turns to (0, 1.41421), so the aligned box has to grow in x and y while z
    // stays.
    box.Transform(M::CreateRotation(45, 0, 0, 1));
    ExpectNear(box.min, V(-1.41421f, -1.41421f, -1));
    ExpectNear(box.max, V(1.41421f, 1.41421f, 1));
    BoxAligned other(V(0, 0, 0), V(2, 4, 6));
    ExpectNear(other.GetCenter(), V(1, 2, 3));
    // Corner 5 is binary 101: maximum x, minimum y, maximum z.
    EXPECT_EQ(other.GetCorner(5).x, 2);
    EXPECT_EQ(other.GetCorner(5).y, 0);
    EXPECT_EQ(other.GetCorner(5).z, 6);
}

TEST(ShapeTest, APlaneThroughThreePoints)
{
    Plane plane(V(0, 0, 0), V(1, 0, 0), V(0, 1, 0));
    ExpectNear(plane.normal, V(0, 0, 1));
    EXPECT_FLOAT_EQ(plane.distance, 0);
    EXPECT_TRUE(plane.IsInFront(V(0, 0, 5)));
    EXPECT_FALSE(plane.IsBehind(V(0, 0, 5)));
    EXPECT_TRUE(plane.IsBehind(V(0, 0, -5)));
    EXPECT_FLOAT_EQ(plane.GetSignedDistance(V(3, 4, 5)), 5);
    Point point(V(0, 0, -2));
    EXPECT_TRUE(plane.IsBehind(&point));
    EXPECT_FLOAT_EQ(plane.GetSignedDistance(&point), -2);

    // A volume counts as in front or behind when it lies wholly on that side. The centre distances
    // 3, 1 and -3 are set against the radius 2, so the middle sphere is neither.
    Sphere above(V(0, 0, 3), 2), crossing(V(0, 0, 1), 2), below(V(0, 0, -3), 2);
    EXPECT_TRUE(plane.IsSphereInFront(&above));
    EXPECT_FALSE(plane.IsSphereInFront(&crossing));
    EXPECT_FALSE(plane.IsSphereBehind(&crossing));
    EXPECT_TRUE(plane.IsSphereBehind(&below));
    BoxAligned high(V(0, 0, 1), V(1, 1, 2)), straddling(V(0, 0, -1), V(1, 1, 1));
    EXPECT_TRUE(plane.IsBoxInFront(&high));
    EXPECT_FALSE(plane.IsBoxInFront(&straddling));
    EXPECT_FALSE(plane.IsBoxBehind(&straddling));
}

TEST(ShapeTest, APlaneMovedByANonUniformScaleStillHoldsItsMovedPoints)
{
    // The plane x + y = 1 through (1, 0, 0) and (0, 1, 0).
    Plane plane(V(1, 0, 0), V(0, 1, 0), V(0, 1, 1));
    // Stretching x by 2 turns x + y = 1 into x / 2 + y = 1. Its normal runs along (1, 2), not
    // along the scaled (2, 1), so moving the normal like a point would tilt the plane away from
    // its points.
    const M m = M::CreateTranslation(0, 0, 5) * M::CreateScale(2, 1, 1);
    plane.Transform(m);
    for (V p : {V(1, 0, 0), V(0, 1, 0), V(0.5f, 0.5f, 3)})
        EXPECT_NEAR(plane.GetSignedDistance(m.Transform(p)), 0, 1e-5f);
    // A signed distance is a true length just while the normal has length 1.
    EXPECT_NEAR(plane.normal.GetLength(), 1, 1e-6f);
}

TEST(ShapeTest, OtherShapesMoveAsPoints)
{
    Point point(V(1, 0, 0));
    point.Transform(M::CreateTranslation(0, 2, 0));
    ExpectNear(point.GetCenter(), V(1, 2, 0));
    Line line(V(0, 0, 0), V(2, 0, 0));
    line.Transform(M::CreateScale(1, 1, 1) * M::CreateTranslation(0, 0, 1));
    ExpectNear(line.GetCenter(), V(1, 0, 1));
    ChamferCylinder cylinder(V(0, 0, 0), V(0, 0, 1), 2);
    cylinder.Transform(M::CreateScale(3, 3, 3));
    ExpectNear(cylinder.b, V(0, 0, 3));
    // Unlike a sphere's, the radius is not scaled; the axis points alone move.
    EXPECT_EQ(cylinder.radius, 2);
    // Measured to the surface: 5 from the axis less the radius 2 is 3, with z = 100 ignored
    // because the axis is unbounded. Inside, the value is negative: 1 - 2 = -1.
    EXPECT_FLOAT_EQ(cylinder.GetDistance(V(5, 0, 100)), 3);
    EXPECT_FLOAT_EQ(cylinder.GetDistance(V(0, 1, -7)), -1);

    Plane planes[6];
    for (int i = 0; i < 6; i++)
        planes[i] = Plane(V(0, 0, 1), static_cast<float>(i));
    Frustum frustum(planes);
    frustum.Transform(M::CreateTranslation(0, 0, 1));
    // The last plane starts at z = 5 and moves by 1 along its normal.
    EXPECT_FLOAT_EQ(frustum.planes[5].distance, 6);
}

TEST(ShapeTest, ClonesAreIndependentCopiesWithTheirOwnReference)
{
    Managed<Sphere> sphere(new Sphere(V(1, 1, 1), 1));
    // Raises the source's count to 2, so a clone that copied the count would not show 1.
    sphere.Get()->AddRef();
    Managed<Shape> clone(sphere->Clone());
    EXPECT_EQ(clone->GetReferenceCount(), 1);
    EXPECT_EQ(clone->GetShapeType(), ShapeSphere);
    clone->Transform(M::CreateTranslation(1, 0, 0));
    ExpectNear(sphere->center, V(1, 1, 1));
    ExpectNear(clone->GetCenter(), V(2, 1, 1));
    sphere.Get()->Release();

    Plane planes[6];
    Frustum frustum(planes);
    // The originals are temporaries, gone before the clones are checked; each clone carries one
    // reference, released in the loop.
    Shape* copies[] = {BoxAligned(V(0, 0, 0), V(1, 1, 1)).Clone(),
                       Plane().Clone(),
                       Point(V(0, 0, 0)).Clone(),
                       Line(V(0, 0, 0), V(1, 0, 0)).Clone(),
                       ChamferCylinder(V(0, 0, 0), V(1, 0, 0), 1).Clone(),
                       frustum.Clone()};
    // Plain numbers pin the kind values themselves, in the order of the clones above.
    const int kinds[] = {5, 2, 0, 1, 6, 7};
    for (int i = 0; i < 6; i++)
    {
        EXPECT_EQ(copies[i]->GetShapeType(), kinds[i]);
        copies[i]->Release();
    }
}

class KindNine : public Point
{
public:
    KindNine() : Point(V(0, 0, 0)) {}
    int GetShapeType() override { return 9; }
};

TEST(ShapeTest, TypeNamesAndTheShapesWithoutDrawingOrCentre)
{
    // The index is the kind, so the order must match 0 to 7.
    const char* names[] = {"Point",  "Line",       "Plane",           "Triangle",
                           "Sphere", "BoxAligned", "ChamferCylinder", "Frustum"};
    for (int i = 0; i < 8; i++)
        EXPECT_STREQ(Shape::GetTypeName(i).GetCString(), names[i]);
    KindNine nine;
    EXPECT_STREQ(nine.GetTypeName().GetCString(), "Unknown shape");
    EXPECT_STREQ(Shape::GetTypeName(-1).GetCString(), "Unknown shape");

    Plane plane;
    // Null will do as the argument, because the expected result is an exception and not a drawing.
    EXPECT_EQ(MessageOf([&] { plane.Draw(nullptr); }), "Plane::Draw() not implemented");
    EXPECT_EQ(MessageOf([&] { plane.GetCenter(); }), "Plane::GetCenter() not implemented");
    Plane planes[6];
    Frustum frustum(planes);
    EXPECT_EQ(MessageOf([&] { frustum.Draw(nullptr); }), "Frustum::Draw() not implemented");
    EXPECT_EQ(MessageOf([&] { frustum.GetCenter(); }), "Frustum::GetCenter() not implemented");
    Point point(V(0, 0, 0));
    EXPECT_EQ(MessageOf([&] { point.Draw(nullptr); }), "Point::Draw() not implemented");
    Line line(V(0, 0, 0), V(1, 0, 0));
    EXPECT_EQ(MessageOf([&] { line.Draw(nullptr); }), "Line::Draw() not implemented");
    ChamferCylinder cylinder(V(0, 0, 0), V(1, 0, 0), 1);
    EXPECT_EQ(MessageOf([&] { cylinder.Draw(nullptr); }), "ChamferCylinder::Draw() not implemented");
}

} // namespace
