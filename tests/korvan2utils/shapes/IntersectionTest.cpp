// The intersection table: a true and a false case for each of the sixteen tests, each asked in both orders,
// and the pairs and kinds the table does not hold.
#include "korvan/core/Managed.h"
#include "korvan2utils/shapes/BoxAligned.h"
#include "korvan2utils/shapes/ChamferCylinder.h"
#include "korvan2utils/shapes/Frustum.h"
#include "korvan2utils/shapes/IntersectionProxy.h"
#include "korvan2utils/shapes/Line.h"
#include "korvan2utils/shapes/Plane.h"
#include "korvan2utils/shapes/Point.h"
#include "korvan2utils/shapes/Sphere.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Korvan;
using namespace Korvan::Utils::Shapes;
using V = Korvan::Math::Vector3t<float>;

namespace
{

using Make = std::function<Shape*()>;

// Runs pairs of shapes through the intersection table and compares the answers. A case holds two
// factories instead of shapes, so each test run builds fresh objects, asks the first against the
// second and the reverse, and releases them. The remaining tests work on the table itself: pairs
// without a test and unknown kinds must throw a message naming both shapes in the order asked, and
// a separate proxy shows how a registration takes effect.
Make MakeBox(V min, V max)
{
    // Captured by value, because the factory is called after these parameters are gone.
    return [=] { return new BoxAligned(min, max); };
}
Make MakeSphere(V c, float r)
{
    return [=] { return new Sphere(c, r); };
}
Make MakePoint(V p)
{
    return [=] { return new Point(p); };
}
Make MakeLine(V a, V b)
{
    // For the box and sphere tests the points fix an infinite line, not a segment between them.
    return [=] { return new Line(a, b); };
}
Make MakeCylinder(V a, V b, float r)
{
    // The point test ignores the ends: a point at z = 100 counts as inside a cylinder from z = 0
    // to 1.
    return [=] { return new ChamferCylinder(a, b, r); };
}
// Planes with the normal (0, 0, 1) through z = 0.
Make MakeFloor()
{
    return [] { return new Plane(V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)); };
}
// The cube from -1 to 1: six planes facing outwards, so the inside is in front of none.
Make MakeCube()
{
    return []
    {
        // Each plane is a normal and its distance from the origin along that normal, so normal
        // (-1, 0, 0) with distance 1 is the plane x = -1.
        Plane planes[6] = {Plane(V(1, 0, 0), 1),  Plane(V(-1, 0, 0), 1), Plane(V(0, 1, 0), 1),
                           Plane(V(0, -1, 0), 1), Plane(V(0, 0, 1), 1),  Plane(V(0, 0, -1), 1)};
        return new Frustum(planes);
    };
}

struct Case
{
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    Make first;
    Make second;
    bool expected;
};

class IntersectionTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(IntersectionTest, GivesTheSameAnswerInBothOrders)
{
    const Case& c = GetParam();
    Managed<Shape> a(c.first());
    Managed<Shape> b(c.second());
    // The shape asked decides the argument order, so the two calls together check that the table
    // answers in both directions.
    EXPECT_EQ(a->Intersects(b.Get()), c.expected) << a->GetTypeName().GetCString() << " first";
    EXPECT_EQ(b->Intersects(a.Get()), c.expected) << b->GetTypeName().GetCString() << " first";
}

const V O(0, 0, 0);

// Contact differs by pair: boxes or spheres that just touch give false, a point on a box face or
// sphere surface gives true. SphereBoxNearACorner has its centre sqrt(3), about 1.73, from the
// corner (1, 1, 1), more than its radius 1.6, although each near face plane is just 1 away.
// BoxCylinderReachingAFace leaves a gap of 1.5 - 1 = 0.5, under the radius 0.6.
// SphereFrustumCrossingAPlane has its centre 0.5 in front of x = 1, less than its radius 1, so it
// still reaches inside; at x = 2.5 the distance 1.5 exceeds the radius.
INSTANTIATE_TEST_SUITE_P(
    Table, IntersectionTest,
    ::testing::Values(
        Case{"BoxBoxOverlapping", MakeBox(O, V(1, 1, 1)), MakeBox(V(0.999f, 0, 0), V(2, 1, 1)), true},
        Case{"BoxBoxTouching", MakeBox(O, V(1, 1, 1)), MakeBox(V(1, 0, 0), V(2, 1, 1)), false},
        Case{"BoxCylinderThroughTheMiddle", MakeBox(V(-1, -1, -1), V(1, 1, 1)),
             MakeCylinder(V(-5, 0, 0), V(5, 0, 0), 0.1f), true},
        Case{"BoxCylinderPassingBy", MakeBox(V(-1, -1, -1), V(1, 1, 1)),
             MakeCylinder(V(-5, 3, 0), V(5, 3, 0), 1.5f), false},
        Case{"BoxCylinderReachingAFace", MakeBox(V(-1, -1, -1), V(1, 1, 1)),
             MakeCylinder(V(-5, 1.5f, 0), V(5, 1.5f, 0), 0.6f), true},
        Case{"BoxFrustumInside", MakeBox(V(0.5f, 0.5f, 0.5f), V(3, 3, 3)), MakeCube(), true},
        Case{"BoxFrustumOutside", MakeBox(V(1.5f, 0, 0), V(3, 1, 1)), MakeCube(), false},
        Case{"CylinderCylinderCrossing", MakeCylinder(O, V(0, 0, 1), 1),
             MakeCylinder(V(1.5f, 0, 0), V(9, 0, 0), 1), true},
        Case{"CylinderCylinderApart", MakeCylinder(O, V(0, 0, 1), 1), MakeCylinder(V(5, 0, 0), V(5, 1, 0), 1),
             false},
        Case{"LineBoxThroughTheBoundingSphere", MakeLine(V(-5, 0, 0), V(-4, 0, 0)),
             MakeBox(V(-1, -1, -1), V(1, 1, 1)), true},
        Case{"LineBoxFarAway", MakeLine(V(-5, 3, 0), V(5, 3, 0)), MakeBox(V(-1, -1, -1), V(1, 1, 1)), false},
        Case{"LinePlaneCrossing", MakeLine(V(0, 0, -1), V(0, 0, 1)), MakeFloor(), true},
        Case{"LinePlaneOneSide", MakeLine(V(0, 0, 1), V(5, 0, 2)), MakeFloor(), false},
        Case{"LineSphereLineNotSegment", MakeLine(V(0, 0, -5), V(0, 0, -4)), MakeSphere(O, 1), true},
        Case{"LineSpherePassingBy", MakeLine(V(2, 0, -5), V(2, 0, -4)), MakeSphere(O, 1), false},
        Case{"PointBoxOnAFace", MakePoint(V(1, 0.5f, 0.5f)), MakeBox(O, V(1, 1, 1)), true},
        Case{"PointBoxOutside", MakePoint(V(1.001f, 0.5f, 0.5f)), MakeBox(O, V(1, 1, 1)), false},
        Case{"PointCylinderInside", MakePoint(V(0.5f, 0, 100)), MakeCylinder(O, V(0, 0, 1), 1), true},
        Case{"PointCylinderOutside", MakePoint(V(1.5f, 0, 0)), MakeCylinder(O, V(0, 0, 1), 1), false},
        Case{"PointFrustumInside", MakePoint(V(0.5f, -0.5f, 0)), MakeCube(), true},
        Case{"PointFrustumOutside", MakePoint(V(0, 0, 1.5f)), MakeCube(), false},
        Case{"PointPlaneOn", MakePoint(V(3, 4, 0)), MakeFloor(), true},
        Case{"PointPlaneOff", MakePoint(V(3, 4, 0.001f)), MakeFloor(), false},
        Case{"PointSphereOnTheSurface", MakePoint(V(0, 2, 0)), MakeSphere(O, 2), true},
        Case{"PointSphereOutside", MakePoint(V(0, 2.01f, 0)), MakeSphere(O, 2), false},
        Case{"SphereBoxEnclosed", MakeSphere(O, 1), MakeBox(V(-10, -10, -10), V(10, 10, 10)), true},
        Case{"SphereBoxCrossingAFace", MakeSphere(V(0, 0, 1.5f), 1), MakeBox(V(-10, -10, -10), V(10, 10, 1)),
             true},
        Case{"SphereBoxNearACorner", MakeSphere(V(2, 2, 2), 1.6f), MakeBox(V(-1, -1, -1), V(1, 1, 1)), false},
        Case{"SphereCylinderReaching", MakeSphere(V(2, 0, 0), 1.01f), MakeCylinder(O, V(0, 0, 1), 1), true},
        Case{"SphereCylinderApart", MakeSphere(V(3, 0, 0), 1), MakeCylinder(O, V(0, 0, 1), 1), false},
        Case{"SphereFrustumCrossingAPlane", MakeSphere(V(1.5f, 0, 0), 1), MakeCube(), true},
        Case{"SphereFrustumOutside", MakeSphere(V(2.5f, 0, 0), 1), MakeCube(), false},
        Case{"SphereSphereOverlapping", MakeSphere(O, 1), MakeSphere(V(1.99f, 0, 0), 1), true},
        Case{"SphereSphereTouching", MakeSphere(O, 1), MakeSphere(V(2, 0, 0), 1), false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Returns a fixed text when nothing is thrown, so a missing exception shows up as a readable
// mismatch.
std::string MessageOf(Shape* a, Shape* b)
{
    try
    {
        a->Intersects(b);
    }
    catch (const Exception& e)
    {
        return e.GetMessage().GetCString();
    }
    return "no exception";
}

// Differs from a sphere just in its kind, 9, which lies outside the kinds 0 to 7.
class KindNine : public Sphere
{
public:
    int GetShapeType() override { return 9; }
};

// Has a kind that can be named but has no test against a sphere; Point merely supplies the rest of
// the shape.
class Triangle : public Point
{
public:
    Triangle() : Point(V(0, 0, 0)) {}
    int GetShapeType() override { return ShapeTriangle; }
};

TEST(IntersectionTableTest, PairsWithoutATestAndUnknownKindsThrow)
{
    Sphere sphere(O, 1);
    Plane plane;
    EXPECT_EQ(MessageOf(&sphere, &plane),
              "IntersectionProxy does not support intersection-check between Sphere and "
              "Plane.");
    EXPECT_EQ(MessageOf(&plane, &sphere),
              "IntersectionProxy does not support intersection-check between Plane and "
              "Sphere.");
    Triangle triangle;
    EXPECT_EQ(MessageOf(&triangle, &sphere),
              "IntersectionProxy does not support intersection-check between Triangle and Sphere.");
    // A kind outside the table is not looked up.
    KindNine nine;
    EXPECT_EQ(MessageOf(&nine, &sphere),
              "IntersectionProxy does not support intersection-check between Unknown shape and Sphere.");
    EXPECT_EQ(MessageOf(&sphere, &nine),
              "IntersectionProxy does not support intersection-check between Sphere and Unknown shape.");
    Point a(O), b(O);
    EXPECT_EQ(MessageOf(&a, &b),
              "IntersectionProxy does not support intersection-check between Point and Point.");
}

TEST(IntersectionTableTest, OneProgramWideTableAndRegistrationReplacesAPair)
{
    Sphere a(O, 1), b(O, 1);
    a.Intersects(&b);
    IntersectionProxy* global = IntersectionProxy::GetGlobal();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->GetCount(), 8);
    a.Intersects(&b);
    EXPECT_EQ(IntersectionProxy::GetGlobal(), global);

    // A proxy of its own: a later registration for the same pair wins.
    struct Always : Intersector
    {
        void GetShapeTypes(int& first, int& second) override
        {
            first = ShapeSphere;
            second = ShapePlane;
        }
        // The built-in tests have none for sphere and plane, so a true answer can come from here
        // alone.
        bool Test(Shape*, Shape*) override { return true; }
    } always;
    // Declared after the intersector it is given by address, so it is destroyed first.
    IntersectionProxy proxy(8);
    Plane plane;
    proxy.Register(&always);
    // Asked as plane and sphere although registered as sphere and plane, so one registration
    // serves both orders.
    EXPECT_TRUE(proxy.Test(&plane, &a));
    Sphere far(V(5, 0, 0), 1);
    // Centres 5 apart exceed the radii's sum of 2; getting an answer at all shows that a new proxy
    // already has the sphere test.
    EXPECT_FALSE(proxy.Test(&a, &far));
}

} // namespace
