// Frustums of six planes.
#include "korvan2utils/shapes/Frustum.h"

#include "korvan/core/Exception.h"

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

// Copies six planes by value and transforms the volume by transforming each of them in place; the
// pointer must lead to at least six planes, as no count is passed.
Frustum::Frustum(const Plane* six)
{
    for (int i = 0; i < 6; i++)
        planes[i] = six[i];
}

void Frustum::Draw(GeoStream*)
{
    throw Exception("Frustum::Draw() not implemented");
}

Math::Vector3t<float> Frustum::GetCenter()
{
    throw Exception("Frustum::GetCenter() not implemented");
}

void Frustum::Transform(Math::Matrix4 matrix)
{
    for (Plane& plane : planes)
        plane.Transform(matrix);
}

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
