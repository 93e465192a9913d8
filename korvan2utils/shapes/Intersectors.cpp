// The overlap tests, in 32-bit floats.
#include "korvan2utils/shapes/Intersectors.h"

#include "korvan2utils/shapes/BoxAligned.h"
#include "korvan2utils/shapes/ChamferCylinder.h"
#include "korvan2utils/shapes/Frustum.h"
#include "korvan2utils/shapes/Line.h"
#include "korvan2utils/shapes/Plane.h"
#include "korvan2utils/shapes/Point.h"
#include "korvan2utils/shapes/Sphere.h"

#include <cmath>

namespace Korvan
{
namespace Utils
{
namespace Shapes
{
namespace Intersectors
{

namespace
{

// The squared distance of a point from the box, 0 inside it.
double BoxDistanceSquared(const BoxAligned* box, double x, double y, double z)
{
    // Gap between p and the interval on one axis, squared: p = 5 against 1 to 3 gives 2 * 2 = 4.
    // The three axes are independent, so their squares add up to the squared distance.
    auto axis = [](double p, double low, double high)
    {
        double d = p < low ? low - p : (p > high ? p - high : 0.0);
        return d * d;
    };
    return axis(x, box->min.x, box->max.x) + axis(y, box->min.y, box->max.y) +
           axis(z, box->min.z, box->max.z);
}

// The least distance of the infinite line through a and b from the box. The distance along the line is
// convex, and its least value lies where the line passes between the box corners' projections, so a
// ternary search over that stretch finds it.
float LineBoxDistance(const BoxAligned* box, const Math::Vector3t<float>& a, const Math::Vector3t<float>& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double length2 = dx * dx + dy * dy + dz * dz;
    auto at = [&](double t) { return BoxDistanceSquared(box, a.x + t * dx, a.y + t * dy, a.z + t * dz); };
    // Coinciding points give no direction and would divide by zero below, so they are measured as
    // a single point. Written as a negation, the test also catches a NaN length.
    if (!(length2 > 0.0))
        return static_cast<float>(std::sqrt(at(0.0)));
    double low = 0, high = 0;
    for (int i = 0; i < 8; i++)
    {
        Math::Vector3t<float> c = box->GetCorner(i);
        // Position of the corner's projection along the line, 0 at a and 1 at b. With a at the
        // origin and b at (2, 0, 0), a corner at x = 5 gives 10 / 4 = 2.5.
        double t = ((c.x - a.x) * dx + (c.y - a.y) * dy + (c.z - a.z) * dz) / length2;
        if (i == 0 || t < low)
            low = t;
        if (i == 0 || t > high)
            high = t;
    }
    // Each step keeps two thirds of the stretch, so 100 steps shrink it by a factor of about
    // 2.5e-18, finer than a double resolves. When both samples are equal, a least value lies
    // between them, and dropping the part above m2 keeps it.
    for (int step = 0; step < 100; step++)
    {
        double m1 = low + (high - low) / 3, m2 = high - (high - low) / 3;
        if (at(m1) <= at(m2))
            high = m2;
        else
            low = m1;
    }
    return static_cast<float>(std::sqrt(at((low + high) / 2)));
}

} // namespace

bool BoxAlignedBoxAligned::Test(Shape* first, Shape* second)
{
    const BoxAligned* a = static_cast<BoxAligned*>(first);
    const BoxAligned* b = static_cast<BoxAligned*>(second);
    // Strict on each axis, so boxes that only share a face do not overlap: 0 to 1 against 1 to 2
    // fails on 1 < 1.
    return b->min.x < a->max.x && b->max.x > a->min.x && b->min.y < a->max.y && b->max.y > a->min.y &&
           b->min.z < a->max.z && b->max.z > a->min.z;
}

// The cylinder reaches the box when its line passes within the radius of the box, corners or not.
bool BoxAlignedChamferCylinder::Test(Shape* first, Shape* second)
{
    const BoxAligned* box = static_cast<BoxAligned*>(first);
    const ChamferCylinder* cylinder = static_cast<ChamferCylinder*>(second);
    return LineBoxDistance(box, cylinder->a, cylinder->b) <= cylinder->radius;
}

bool BoxAlignedFrustum::Test(Shape* first, Shape* second)
{
    const BoxAligned* box = static_cast<BoxAligned*>(first);
    const Frustum* frustum = static_cast<Frustum*>(second);
    for (const Plane& plane : frustum->planes)
    {
        // One plane with the whole box in front of it is enough to reject; corners in front of
        // different planes do not add up to a rejection.
        if (plane.IsBoxInFront(box))
            return false;
    }
    return true;
}

bool ChamferCylinderChamferCylinder::Test(Shape* first, Shape* second)
{
    const ChamferCylinder* a = static_cast<ChamferCylinder*>(first);
    const ChamferCylinder* b = static_cast<ChamferCylinder*>(second);
    return a->GetDistance(b->a) <= b->radius || a->GetDistance(b->b) <= b->radius;
}

bool LineBoxAligned::Test(Shape* first, Shape* second)
{
    // Not const, because GetCenter is a non-const method.
    BoxAligned* box = static_cast<BoxAligned*>(second);
    // The sphere through the box's corners: a box of 2 by 2 by 1 has a diagonal of 3 and so a
    // radius of 1.5.
    Sphere bounds(box->GetCenter(), (box->max - box->min).GetLength() * 0.5f);
    return bounds.Intersects(first);
}

bool LinePlane::Test(Shape* first, Shape* second)
{
    const Line* line = static_cast<Line*>(first);
    const Plane* plane = static_cast<Plane*>(second);
    // True when exactly one of the two points is in front, so swapping start and end changes
    // nothing.
    return plane->IsInFront(line->start) != plane->IsInFront(line->end);
}

bool LineSphere::Test(Shape* first, Shape* second)
{
    const Line* line = static_cast<Line*>(first);
    const Sphere* sphere = static_cast<Sphere*>(second);
    // Has to be of unit length, or the dot product below would not be a distance along the line.
    Math::Vector3t<float> d = (line->end - line->start).GetNormalized();
    Math::Vector3t<float> m = sphere->center - line->start;
    float along = Dot(d, m);
    // Dot(m, m) less along squared is the centre's squared distance from the line, here compared
    // with the squared radius without a root. For the x axis from the origin, centre (3, 2, 0) and
    // radius 2, it is 9 - 13 + 4 = 0: a tangent line counts.
    return along * along - Dot(m, m) + sphere->radius * sphere->radius >= 0;
}

bool PointBoxAligned::Test(Shape* first, Shape* second)
{
    const Math::Vector3t<float>& p = static_cast<Point*>(first)->position;
    const BoxAligned* box = static_cast<BoxAligned*>(second);
    // Inclusive at both ends, so a point on a face, edge or corner is in the box.
    return box->min.x <= p.x && p.x <= box->max.x && box->min.y <= p.y && p.y <= box->max.y &&
           box->min.z <= p.z && p.z <= box->max.z;
}

bool PointChamferCylinder::Test(Shape* first, Shape* second)
{
    // GetDistance has already taken off the radius, so 0 is the surface, which counts as inside.
    return static_cast<ChamferCylinder*>(second)->GetDistance(static_cast<Point*>(first)->position) <= 0;
}

bool PointFrustum::Test(Shape* first, Shape* second)
{
    const Math::Vector3t<float>& p = static_cast<Point*>(first)->position;
    for (const Plane& plane : static_cast<Frustum*>(second)->planes)
    {
        if (plane.IsInFront(p))
            return false;
    }
    return true;
}

bool PointPlane::Test(Shape* first, Shape* second)
{
    const Plane* plane = static_cast<Plane*>(second);
    return Dot(plane->normal, static_cast<Point*>(first)->position) == plane->distance;
}

bool PointSphere::Test(Shape* first, Shape* second)
{
    const Sphere* sphere = static_cast<Sphere*>(second);
    return (static_cast<Point*>(first)->position - sphere->center).GetLength() <= sphere->radius;
}

// The sphere reaches the box when the box's nearest point to the centre lies within the radius: a sphere
// inside the box, or one crossing a face, intersects it.
bool SphereBoxAligned::Test(Shape* first, Shape* second)
{
    const Sphere* sphere = static_cast<Sphere*>(first);
    const BoxAligned* box = static_cast<BoxAligned*>(second);
    const double r = sphere->radius;
    // Compares squares to save the root. For a box from 0 to 1 on each axis, centre (2, 0.5, 0.5)
    // and radius 1, it is 1 <= 1, so touching counts.
    return BoxDistanceSquared(box, sphere->center.x, sphere->center.y, sphere->center.z) <= r * r;
}

bool SphereChamferCylinder::Test(Shape* first, Shape* second)
{
    const Sphere* sphere = static_cast<Sphere*>(first);
    // The cylinder's radius is already taken off, so this compares the centre's distance from the
    // axis with the sum of both radii.
    return static_cast<ChamferCylinder*>(second)->GetDistance(sphere->center) <= sphere->radius;
}

bool SphereFrustum::Test(Shape* first, Shape* second)
{
    const Sphere* sphere = static_cast<Sphere*>(first);
    for (const Plane& plane : static_cast<Frustum*>(second)->planes)
    {
        // IsSphereInFront is false for a sphere that just touches the plane, so touching from
        // outside does not reject it.
        if (plane.IsSphereInFront(sphere))
            return false;
    }
    return true;
}

bool SphereSphere::Test(Shape* first, Shape* second)
{
    const Sphere* a = static_cast<Sphere*>(first);
    const Sphere* b = static_cast<Sphere*>(second);
    // Strict, so touching spheres do not intersect: centres 3 apart with radii 1 and 2 give 0 < 0.
    return (a->center - b->center).GetLength() - (a->radius + b->radius) < 0;
}

} // namespace Intersectors
} // namespace Shapes
} // namespace Utils
} // namespace Korvan
