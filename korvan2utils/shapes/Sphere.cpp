// Spheres, moved by matrices.
#include "korvan2utils/shapes/Sphere.h"

#include "korvan/core/Exception.h"

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

void Sphere::Draw(GeoStream*)
{
    // Debug drawing needs the vertex stream, which is not part of the engine yet.
    throw Exception("Sphere::Draw() not implemented");
}

void Sphere::Transform(Math::Matrix4 matrix)
{
    center = matrix.Transform(center);
    Math::Matrix3 m = matrix.GetMatrix3();
    float largest = m.Transform(Math::Vector3t<float>(1, 0, 0)).GetLength();
    float y = m.Transform(Math::Vector3t<float>(0, 1, 0)).GetLength();
    float z = m.Transform(Math::Vector3t<float>(0, 0, 1)).GetLength();
    if (y > largest)
        largest = y;
    if (z > largest)
        largest = z;
    radius *= largest;
}

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
