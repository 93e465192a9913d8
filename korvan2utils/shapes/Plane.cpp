// Planes and their point and volume tests.
#include "korvan2utils/shapes/Plane.h"

#include "korvan/core/Exception.h"
#include "korvan2utils/shapes/BoxAligned.h"
#include "korvan2utils/shapes/Point.h"
#include "korvan2utils/shapes/Sphere.h"

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

// Keeps a plane as a unit normal and the distance along it, and sorts points, spheres and boxes by
// side. Boxes are tested corner by corner, spheres by signed distance against the radius, which
// needs the unit normal. The three points must not lie on one line, and swapping two of them
// reverses the normal.
Plane::Plane(const Math::Vector3t<float>& p0, const Math::Vector3t<float>& p1,
             const Math::Vector3t<float>& p2)
{
    normal = (p1 - p0).Cross(p2 - p0);
    distance = Dot(normal, p0);
    float r = 1.0f / normal.GetLength();
    normal = normal * r;
    distance *= r;
}

void Plane::Draw(GeoStream*)
{
    throw Exception("Plane::Draw() not implemented");
}

Math::Vector3t<float> Plane::GetCenter()
{
    throw Exception("Plane::GetCenter() not implemented");
}

void Plane::Transform(Math::Matrix4 matrix)
{
    // A point on the plane, taken before the normal changes; it carries any translation into the
    // new distance.
    Math::Vector3t<float> point = matrix.Transform(normal * distance);
    Math::Matrix4 inverse = matrix;
    Math::Matrix3 turn;
    if (inverse.Invert())
    {
        // Normals turn by the inverse transpose to stay perpendicular under uneven scaling:
        // doubling x takes the direction (1, 1, 0) to (0.5, 1, 0).
        turn = inverse.GetMatrix3();
        turn.Transpose();
    }
    else
    {
        // A singular matrix flattens the plane's surroundings; its own 3x3 is the best guess left.
        turn = matrix.GetMatrix3();
    }
    normal = turn.Transform(normal).GetNormalized();
    distance = Dot(normal, point);
}

bool Plane::IsInFront(const Point* point) const
{
    return IsInFront(point->position);
}

bool Plane::IsBehind(const Point* point) const
{
    return IsBehind(point->position);
}

float Plane::GetSignedDistance(const Point* point) const
{
    return GetSignedDistance(point->position);
}

bool Plane::IsSphereInFront(const Sphere* sphere) const
{
    // Strict: with radius 2 at distance 2 the sphere touches the plane and is not in front.
    return sphere->radius < GetSignedDistance(sphere->center);
}

bool Plane::IsSphereBehind(const Sphere* sphere) const
{
    return GetSignedDistance(sphere->center) < -sphere->radius;
}

bool Plane::IsBoxInFront(const BoxAligned* box) const
{
    for (int i = 0; i < 8; i++)
    {
        if (!IsInFront(box->GetCorner(i)))
            return false;
    }
    return true;
}

bool Plane::IsBoxBehind(const BoxAligned* box) const
{
    for (int i = 0; i < 8; i++)
    {
        // One corner that is not behind settles it, so a box across the plane is neither behind
        // nor in front.
        if (!IsBehind(box->GetCorner(i)))
            return false;
    }
    return true;
}

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
