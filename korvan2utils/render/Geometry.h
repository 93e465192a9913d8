// A mesh on the GPU: one vertex buffer per input-layout element, an index buffer and the index ranges drawn
// with their own primitive types. It can read its vertices and indices back; the buffers stay mapped for
// reading until the next draw, so a loop over every vertex locks each buffer once. Read-back sees what
// static and dynamic buffers hold; a volatile buffer discards its contents when it is locked.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/IndexBuffer.h"
#include "korvan/graphics/InputElementDescriptor.h"
#include "korvan/graphics/InputLayout.h"
#include "korvan/graphics/VertexBuffer.h"
#include "korvan2utils/render/Drawable.h"
#include "korvan2utils/render/SubMesh.h"

#include <vector>

namespace Korvan
{
namespace Utils
{

class Mesh;

class Geometry : public Drawable
{
public:
    static const int MaxElements = 16;

    explicit Geometry(Graphics::Device* device);
    virtual ~Geometry();

    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;

    // The setters add a reference of their own; the caller keeps its reference.
    void AddVertexBuffer(Graphics::VertexBuffer* buffer);
    void SetInputLayout(Graphics::InputLayout* layout);
    void SetIndexBuffer(Graphics::IndexBuffer* buffer);
    void SetVertexCount(int count) { vertexCount = count; }
    void SetIndexCount(int count) { indexCount = count; }
    void AddSubMesh(int firstIndex, int indexCount, int firstVertex, int endVertex,
                    Graphics::PrimitiveType type);
    void AddScale(float scale) { scales.Add(scale); }
    void AddBias(float bias) { biases.Add(bias); }

    Graphics::VertexBuffer* GetVertexBuffer(int index) { return vertexBuffers[index]; }
    int GetVertexBufferCount() const { return vertexBuffers.GetCount(); }
    Graphics::InputLayout* GetInputLayout() const { return inputLayout.Get(); }
    Graphics::IndexBuffer* GetIndexBuffer() const { return indexBuffer.Get(); }
    int GetVertexCount() const { return vertexCount; }
    int GetIndexCount() const { return indexCount; }
    int GetSubMeshCount() const { return subMeshes.GetCount(); }
    SubMesh GetSubMesh(int index) const { return subMeshes[index]; }
    float GetScale(int index) const { return scales[index]; }
    int GetScaleCount() const { return scales.GetCount(); }
    float GetBias(int index) const { return biases[index]; }
    int GetBiasCount() const { return biases.GetCount(); }

    // The components of one vertex's attribute of that semantic, without scale or bias.
    void GetVertexAttribute(int vertex, int semantic, float* out);
    int GetIndex(int i);
    // A new CPU mesh with one index per vertex; the caller owns it.
    Mesh* CreateMesh();

    void Draw() override;

private:
    void Unmap();
    bool SubMeshesInsideBuffers() const;

    Graphics::Device* device;
    Array<Graphics::VertexBuffer*> vertexBuffers;
    // Mapping i is the read mapping of vertex buffer i.
    const unsigned char* readMappings[MaxElements];
    Array<SubMesh> subMeshes;
    Managed<Graphics::InputLayout> inputLayout;
    // The layout's elements, read once when it is set.
    std::vector<Graphics::InputElementDescriptor> elements;
    Managed<Graphics::IndexBuffer> indexBuffer;
    const unsigned char* indexMapping;
    int vertexCount;
    int indexCount;
    Array<float> scales;
    Array<float> biases;
};

} // namespace Utils
} // namespace Korvan
