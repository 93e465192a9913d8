// Spheres, drawn as an icosahedron split once (80 triangles).
#include "korvan2utils/shapes/Sphere.h"

#include "korvan/platform/StaticTables.h"
#include "korvan2utils/render/GeoStream.h"

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

namespace
{

// Each row holds three indices into IcosahedronVertices, which Draw looks up as the corners of one
// face.
const int IcosahedronFaces[20][3] = {{0, 4, 1},  {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},
                                     {8, 10, 1}, {8, 3, 10}, {5, 3, 8},  {5, 2, 3},  {2, 7, 3},
                                     {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6}, {0, 1, 6},
                                     {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11}};

// On a unit sphere around the origin a point is its own normal, so v serves as the normal and,
// scaled by the radius and moved to the centre, as the position. This holds only while v has
// length 1.
void Corner(GeoStream* stream, const Math::Vector3t<float>& v, const Sphere& sphere)
{
    stream->Normal(v);
    Math::Vector3t<float> p = sphere.center + v * sphere.radius;
    stream->Vertex(p.x, p.y, p.z);
}

void Split(GeoStream* stream, const Sphere& sphere, const Math::Vector3t<float>& a,
           const Math::Vector3t<float>& b, const Math::Vector3t<float>& c, int depth)
{
    // Draw starts at depth 1, so each of the 20 faces is split once into 4 and gives 12 corners,
    // 240 in all. One more level would multiply that by four.
    if (depth == 0)
    {
        Corner(stream, a, sphere);
        Corner(stream, b, sphere);
        Corner(stream, c, sphere);
        return;
    }
    // The midpoint of an edge lies inside the sphere. Normalizing pushes it out to the surface;
    // without that the four parts would stay flat in the old face.
    Math::Vector3t<float> ab = (a + b).GetNormalized();
    Math::Vector3t<float> bc = (b + c).GetNormalized();
    Math::Vector3t<float> ac = (a + c).GetNormalized();
    Split(stream, sphere, a, ab, ac, depth - 1);
    Split(stream, sphere, b, bc, ab, depth - 1);
    Split(stream, sphere, c, ac, bc, depth - 1);
    // The middle triangle. Like the three at the corners it keeps the winding of a, b, c, so all
    // four face the same way.
    Split(stream, sphere, ab, bc, ac, depth - 1);
}

} // namespace

void Sphere::Draw(GeoStream* stream)
{
    stream->Begin(Graphics::PrimitiveTypeTriangles);
    for (const auto& face : IcosahedronFaces)
        Split(stream, *this, IcosahedronVertices[face[0]], IcosahedronVertices[face[1]],
              IcosahedronVertices[face[2]], 1);
    stream->End(true);
}

void Sphere::Transform(Math::Matrix4 matrix)
{
    center = matrix.Transform(center);
    // The axes are measured with the 3 x 3 part, so that translation does not count as growth. A
    // scale of (2, 3, 1) gives the lengths 2, 3 and 1, and the radius triples.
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
