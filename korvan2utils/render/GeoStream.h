// An immediate-mode vertex stream: a primitive is opened, current normal, colour and texture coordinates
// are set, vertices are emitted one by one, and closing uploads them into one volatile vertex buffer and
// can draw them. Being a drawable it can also be drawn again later without being rebuilt. Its capacity is
// fixed when it is made.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/InputLayout.h"
#include "korvan/graphics/VertexBuffer.h"
#include "korvan/math/Vector3t.h"
#include "korvan/math/Vector4t.h"
#include "korvan2utils/render/Drawable.h"

namespace Korvan
{
namespace Utils
{

class GeoStream : public Drawable
{
public:
    // The vertex record as it lies in the vertex buffer: 76 bytes of floats without padding.
    struct VertexRecord
    {
        Math::Vector4t<float> position;
        Math::Vector3t<float> normal;
        Math::Vector4t<float> color;
        Math::Vector4t<float> texCoord0;
        Math::Vector4t<float> texCoord1;
    };

    GeoStream(Graphics::Device* device, int maxVertices);
    virtual ~GeoStream();

    GeoStream(const GeoStream&) = delete;
    GeoStream& operator=(const GeoStream&) = delete;

    TargetType GetTargetType() override { return TargetDrawable; }
    // Draws the vertices of the last End with the device's current program and state.
    void Draw() override;
    virtual void Begin(Graphics::PrimitiveType type);
    // Uploads the vertices emitted since Begin, and draws them when asked.
    virtual void End(bool draw);
    virtual void Vertex(float x, float y, float z);
    virtual void Vertex(float x, float y);
    virtual void Vertex(float x, float y, float z, float w);
    // Throws "GeoStream Vertex Overflow" when the stream is full.
    virtual void Vertex(const Math::Vector4t<float>& position);
    virtual void Normal(const Math::Vector3t<float>& normal);
    virtual void Normal(float x, float y, float z);
    virtual void Color(const Math::Vector4t<float>& color);
    virtual void Color(float r, float g, float b);
    virtual void Color(float r, float g, float b, float a);
    virtual void TexCoord(const Math::Vector4t<float>& texCoord);
    virtual void TexCoord(float x, float y, float z);
    virtual void TexCoord(float x, float y);
    virtual void TexCoord(float x, float y, float z, float w);
    virtual void TexCoord1(const Math::Vector4t<float>& texCoord);
    virtual void TexCoord1(float x, float y, float z, float w);
    // Builds and draws two triangles over all of clip space, texture coordinate (0, 0) at the bottom left.
    // The four values are not used.
    virtual void DrawFullscreenQuad(float a, float b, float c, float d);

    int GetMaxVertices() const { return maxVertices; }
    // Vertices emitted since the last Begin.
    int GetCount() const { return count; }

private:
    VertexRecord* vertices;
    int maxVertices;
    int count;
    Math::Vector3t<float> currentNormal;
    Math::Vector4t<float> currentColor;
    Math::Vector4t<float> currentTexCoord0;
    Math::Vector4t<float> currentTexCoord1;
    Graphics::Device* device;
    Graphics::PrimitiveType primitiveType;
    // The vertex count and primitive type of the last upload, which Draw draws: a Begin before the next
    // End does not change what Draw draws.
    int uploaded;
    Graphics::PrimitiveType uploadedType;
    Managed<Graphics::VertexBuffer> vertexBuffer;
    Managed<Graphics::InputLayout> inputLayout;
};

} // namespace Utils
} // namespace Korvan
