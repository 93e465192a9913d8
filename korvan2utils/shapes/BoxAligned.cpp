// Axis-aligned boxes, drawn as 12 triangles.
#include "korvan2utils/shapes/BoxAligned.h"

#include "korvan/math/Scalar.h"
#include "korvan2utils/render/GeoStream.h"

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

// Works through the eight numbered corners of GetCorner, both to draw the box and to refit it
// around its moved corners.
void BoxAligned::Draw(GeoStream* stream)
{
    // Corner numbers of each face, in ring order, counter-clockwise seen from outside in
    // right-handed axes.
    static const int faces[6][4] = {{2, 3, 1, 0}, {0, 1, 5, 4}, {2, 6, 7, 3},
                                    {2, 0, 4, 6}, {1, 3, 7, 5}, {4, 5, 7, 6}};
    // Splits a ring along one diagonal: 2, 3, 1, 0 becomes 2, 3, 1 and 2, 1, 0.
    static const int order[6] = {0, 1, 2, 0, 2, 3};
    stream->Begin(Graphics::PrimitiveTypeTriangles);
    for (const auto& face : faces)
    {
        for (int corner : order)
        {
            Math::Vector3t<float> p = GetCorner(face[corner]);
            stream->Vertex(p.x, p.y, p.z);
        }
    }
    stream->End(true);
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
    // Stored only after the loop, because GetCorner reads min and max.
    min = low;
    max = high;
}

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
