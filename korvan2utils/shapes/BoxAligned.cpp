// Axis-aligned boxes, moved by matrices.
#include "korvan2utils/shapes/BoxAligned.h"

#include "korvan/core/Exception.h"
#include "korvan/math/Scalar.h"

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

void BoxAligned::Draw(GeoStream*)
{
    // Debug drawing needs the vertex stream, which is not part of the engine yet.
    throw Exception("BoxAligned::Draw() not implemented");
}

void BoxAligned::Transform(Math::Matrix4 matrix)
{
    Math::Vector3t<float> first = matrix.Transform(GetCorner(0));
    Math::Vector3t<float> low = first;
    Math::Vector3t<float> high = first;
    for (int i = 1; i < 8; i++)
    {
        Math::Vector3t<float> p = matrix.Transform(GetCorner(i));
        low = Math::Vector3t<float>(Math::Min(low.x, p.x), Math::Min(low.y, p.y), Math::Min(low.z, p.z));
        high = Math::Vector3t<float>(Math::Max(high.x, p.x), Math::Max(high.y, p.y), Math::Max(high.z, p.z));
    }
    min = low;
    max = high;
}

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
