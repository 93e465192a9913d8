// The sixteen overlap tests, one class per ordered pair of shape kinds; each receives its shapes in the order
// of its name.
#pragma once

#include "korvan2utils/shapes/Intersector.h"
#include "korvan2utils/shapes/Shape.h"

namespace Korvan
{
namespace Utils
{
namespace Shapes
{
namespace Intersectors
{

// Ties each overlap test to the pair of kinds it serves. IntersectionProxy calls GetShapeTypes
// when it registers an object, stores the object at that pair, and later calls its Test with
// shapes of those kinds. Test casts without checking, so the reported order must match the casts.
// Unlike kinds have a class for one order only, and the proxy swaps the shapes for the other. The
// classes hold no data, so one object serves all calls.
class BoxAlignedBoxAligned : public Intersector
{
public:
    void GetShapeTypes(int& first, int& second) override
    {
        first = ShapeBoxAligned;
        second = ShapeBoxAligned;
    }
    bool Test(Shape* first, Shape* second) override;
};

// Costlier than the others here: the line's least distance from the box is found by a search of
// 100 steps.
class BoxAlignedChamferCylinder : public Intersector
{
public:
    void GetShapeTypes(int& first, int& second) override
    {
        first = ShapeBoxAligned;
        second = ShapeChamferCylinder;
    }
    bool Test(Shape* first, Shape* second) override;
};

// Checks up to 48 corner and plane pairs, stopping at the first plane that has all eight corners
// in front.
class BoxAlignedFrustum : public Intersector
{
public:
    void GetShapeTypes(int& first, int& second) override
    {
        first = ShapeBoxAligned;
        second = ShapeFrustum;
    }
    bool Test(Shape* first, Shape* second) override;
};

class ChamferCylinderChamferCylinder : public Intersector
{
public:
    void GetShapeTypes(int& first, int& second) override
    {
        first = ShapeChamferCylinder;
        second = ShapeChamferCylinder;
    }
    bool Test(Shape* first, Shape* second) override;
};

// Works on the box's bounding sphere, not on its faces.
class LineBoxAligned : public Intersector
{
public:
    void GetShapeTypes(int& first, int& second) override
    {
        first = ShapeLine;
        second = ShapeBoxAligned;
    }
    bool Test(Shape* first, Shape* second) override;
};

// Depends on where the two points lie, not only on the line's direction.
class LinePlane : public Intersector
{
public:
    void GetShapeTypes(int& first, int& second) override
    {
        first = ShapeLine;
        second = ShapePlane;
    }
    bool Test(Shape* first, Shape* second) override;
};

// The line runs on past both points, so a sphere behind start can be hit as well as one beyond
// end.
class LineSphere : public Intersector
{
public:
    void GetShapeTypes(int& first, int& second) override
    {
        first = ShapeLine;
        second = ShapeSphere;
    }
    bool Test(Shape* first, Shape* second) override;
};

class PointBoxAligned : public Intersector
{
public:
    void GetShapeTypes(int& first, int& second) override
    {
        first = ShapePoint;
        second = ShapeBoxAligned;
    }
    bool Test(Shape* first, Shape* second) override;
};

// The cylinder has no ends: a point far beyond either axis point still counts when it is close
// enough to the line.
class PointChamferCylinder : public Intersector
{
public:
    void GetShapeTypes(int& first, int& second) override
    {
        first = ShapePoint;
        second = ShapeChamferCylinder;
    }
    bool Test(Shape* first, Shape* second) override;
};

// Being in front of any one plane puts the point outside, so the planes have to face outward.
class PointFrustum : public Intersector
{
public:
    void GetShapeTypes(int& first, int& second) override
    {
        first = ShapePoint;
        second = ShapeFrustum;
    }
    bool Test(Shape* first, Shape* second) override;
};

class PointPlane : public Intersector
{
public:
    void GetShapeTypes(int& first, int& second) override
    {
        first = ShapePoint;
        second = ShapePlane;
    }
    bool Test(Shape* first, Shape* second) override;
};

class PointSphere : public Intersector
{
public:
    void GetShapeTypes(int& first, int& second) override
    {
        first = ShapePoint;
        second = ShapeSphere;
    }
    bool Test(Shape* first, Shape* second) override;
};

// A sphere wholly inside the box has distance 0 and so intersects for any radius.
class SphereBoxAligned : public Intersector
{
public:
    void GetShapeTypes(int& first, int& second) override
    {
        first = ShapeSphere;
        second = ShapeBoxAligned;
    }
    bool Test(Shape* first, Shape* second) override;
};

class SphereChamferCylinder : public Intersector
{
public:
    void GetShapeTypes(int& first, int& second) override
    {
        first = ShapeSphere;
        second = ShapeChamferCylinder;
    }
    bool Test(Shape* first, Shape* second) override;
};

// Compares the centre's signed distance from each plane with the radius, so it needs planes with
// unit normals.
class SphereFrustum : public Intersector
{
public:
    void GetShapeTypes(int& first, int& second) override
    {
        first = ShapeSphere;
        second = ShapeFrustum;
    }
    bool Test(Shape* first, Shape* second) override;
};

// The only test here on two spheres; both arguments are treated alike, so their order does not
// matter.
class SphereSphere : public Intersector
{
public:
    void GetShapeTypes(int& first, int& second) override
    {
        first = ShapeSphere;
        second = ShapeSphere;
    }
    bool Test(Shape* first, Shape* second) override;
};

} // namespace Intersectors
} // namespace Shapes
} // namespace Utils
} // namespace Korvan
