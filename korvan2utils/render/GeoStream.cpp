// The immediate-mode vertex stream.
#include "korvan2utils/render/GeoStream.h"

#include "korvan/core/Exception.h"

#include <cstring>

namespace Korvan
{
namespace Utils
{

// Vertices are gathered in a CPU array and reach the device in one upload. The attribute setters
// only change current values; every Vertex overload ends in the Vector4t one, which copies those
// values into the next record, so an attribute must be set before the vertex it belongs to. Begin
// rewinds the array, End uploads it and notes the count and type, and Draw works from those notes
// alone, so it can be repeated.
static_assert(sizeof(GeoStream::VertexRecord) == 76, "the vertex record is 76 bytes without padding");

GeoStream::GeoStream(Graphics::Device* device, int maxVertices)
    : vertices(nullptr), maxVertices(maxVertices), count(0), currentNormal(0, 0, 1), currentColor(1, 1, 1, 1),
      currentTexCoord0(0, 0, 0, 1), currentTexCoord1(0, 0, 0, 0), device(device),
      primitiveType(Graphics::PrimitiveTypeTriangles), uploaded(0),
      uploadedType(Graphics::PrimitiveTypeTriangles)
{
    const int stride = static_cast<int>(sizeof(VertexRecord));
    // Each offset is the sum of the sizes before it: 4 floats put the normal at 16, 3 more the
    // colour at 28, then 44 and 60, and the last element ends at 76. A change to VertexRecord has
    // to be repeated here.
    const Graphics::InputElementDescriptor elements[] = {
        Graphics::InputElementDescriptor(Graphics::SemanticPosition, 0, 4, 0, Graphics::DataTypeFloat32,
                                         false),
        Graphics::InputElementDescriptor(Graphics::SemanticNormal, 0, 3, 16, Graphics::DataTypeFloat32,
                                         false),
        Graphics::InputElementDescriptor(Graphics::SemanticColor, 0, 4, 28, Graphics::DataTypeFloat32, false),
        Graphics::InputElementDescriptor(Graphics::SemanticTexcoord0, 0, 4, 44, Graphics::DataTypeFloat32,
                                         false),
        Graphics::InputElementDescriptor(Graphics::SemanticTexcoord1, 0, 4, 60, Graphics::DataTypeFloat32,
                                         false)};
    inputLayout = device->CreateInputLayout(elements, 5);
    vertexBuffer = device->CreateVertexBuffer(Graphics::BufferModeVolatile, maxVertices * stride, stride);
    // With a capacity of zero the array is empty and the first Vertex call throws before it
    // writes.
    vertices = new VertexRecord[maxVertices > 0 ? maxVertices : 0];
}

GeoStream::~GeoStream()
{
    delete[] vertices;
}

void GeoStream::Draw()
{
    device->SetVertexBuffer(0, vertexBuffer.Get());
    device->SetPrimitiveType(uploadedType);
    device->SetInputLayout(inputLayout.Get());
    device->Draw(0, uploaded);
}

void GeoStream::Begin(Graphics::PrimitiveType type)
{
    primitiveType = type;
    // Only the count is rewound; normal, colour and texture coordinates carry over from the
    // previous primitive.
    count = 0;
}

void GeoStream::End(bool draw)
{
    // Nothing to upload for an empty primitive; Draw then draws no vertex.
    if (count > 0)
        vertexBuffer->SetData(vertices, 0, count * static_cast<int>(sizeof(VertexRecord)));
    // Set even when nothing was uploaded, or a later Draw would repeat the previous primitive.
    // Draw reads both values, so they are stored before it is called.
    uploaded = count;
    uploadedType = primitiveType;
    if (draw)
        Draw();
}

void GeoStream::Vertex(float x, float y, float z)
{
    Vertex(Math::Vector4t<float>(x, y, z, 1));
}

void GeoStream::Vertex(float x, float y)
{
    Vertex(Math::Vector4t<float>(x, y, 0, 1));
}

void GeoStream::Vertex(float x, float y, float z, float w)
{
    Vertex(Math::Vector4t<float>(x, y, z, w));
}

void GeoStream::Vertex(const Math::Vector4t<float>& position)
{
    // Tested before the write, as record maxVertices would lie past the array. The count is
    // unchanged by the throw, so End can still upload what was emitted.
    if (count >= maxVertices)
        throw Exception("GeoStream Vertex Overflow");
    VertexRecord& record = vertices[count];
    record.position = position;
    record.normal = currentNormal;
    record.color = currentColor;
    record.texCoord0 = currentTexCoord0;
    record.texCoord1 = currentTexCoord1;
    count++;
}

void GeoStream::Normal(const Math::Vector3t<float>& normal)
{
    currentNormal = normal;
}

void GeoStream::Normal(float x, float y, float z)
{
    currentNormal = Math::Vector3t<float>(x, y, z);
}

void GeoStream::Color(const Math::Vector4t<float>& color)
{
    currentColor = color;
}

void GeoStream::Color(float r, float g, float b)
{
    // Alpha returns to 1 here, even if an earlier call set another value.
    currentColor = Math::Vector4t<float>(r, g, b, 1);
}

void GeoStream::Color(float r, float g, float b, float a)
{
    currentColor = Math::Vector4t<float>(r, g, b, a);
}

void GeoStream::TexCoord(const Math::Vector4t<float>& texCoord)
{
    currentTexCoord0 = texCoord;
}

void GeoStream::TexCoord(float x, float y, float z)
{
    currentTexCoord0 = Math::Vector4t<float>(x, y, z, 1);
}

void GeoStream::TexCoord(float x, float y)
{
    currentTexCoord0 = Math::Vector4t<float>(x, y, 0, 1);
}

void GeoStream::TexCoord(float x, float y, float z, float w)
{
    currentTexCoord0 = Math::Vector4t<float>(x, y, z, w);
}

void GeoStream::TexCoord1(const Math::Vector4t<float>& texCoord)
{
    currentTexCoord1 = texCoord;
}

void GeoStream::TexCoord1(float x, float y, float z, float w)
{
    currentTexCoord1 = Math::Vector4t<float>(x, y, z, w);
}

void GeoStream::DrawFullscreenQuad(float, float, float, float)
{
    // (texture u, v, position x, y) of the two triangles.
    static const float corners[6][4] = {{0, 0, -1, -1}, {1, 0, 1, -1}, {1, 1, 1, 1},
                                        {0, 0, -1, -1}, {1, 1, 1, 1},  {0, 1, -1, 1}};
    // Discards any vertices of a primitive still open, and needs a capacity of at least 6. Normal
    // and colour are whatever is current.
    Begin(Graphics::PrimitiveTypeTriangles);
    for (const float* corner : corners)
    {
        // The four-component form keeps w at 0, where the two-float overload would set 1. The last
        // corner's coordinate stays current afterwards.
        TexCoord(Math::Vector4t<float>(corner[0], corner[1], 0, 0));
        Vertex(corner[2], corner[3], 0, 1);
    }
    End(true);
}

} // namespace Utils
} // namespace Korvan
