// CPU meshes: conversion to one index per vertex and upload into a GPU geometry.
#include "korvan2utils/render/Mesh.h"

#include "korvan/core/Exception.h"
#include "korvan/core/HashMap.h"
#include "korvan/core/Managed.h"
#include "korvan/core/Tuple.h"
#include "korvan/graphics/InputElementDescriptor.h"
#include "korvan2utils/render/Geometry.h"

#include <vector>

namespace Korvan
{
namespace Utils
{

// Builds meshes in CPU memory, merges their corners into single-index vertices and uploads the
// result. The index array is flat, with indicesPerVertex entries per corner, and each attribute
// finds its own entry by its offset. CreateGeometry first calls ConvertToSingleIndexPrVertex,
// which returns this mesh after a check or a new merged one, and then makes one vertex buffer per
// attribute from that.
Mesh::Mesh() : indicesPerVertex(1), vertexCount(0) {}

Mesh::~Mesh()
{
    for (int i = 0; i < attributes.GetCount(); i++)
        attributes[i]->Release();
}

void Mesh::AddAttribute(Attribute* attribute)
{
    attribute->AddRef();
    attributes.Add(attribute);
}

void Mesh::AddSubMesh(int firstIndex, int indexCount, int firstVertex, int endVertex,
                      Graphics::PrimitiveType type)
{
    subMeshes.Add(SubMesh{firstIndex, indexCount, firstVertex, endVertex, type});
}

void Mesh::SetIndexCount(int count)
{
    const int old = indices.GetCount();
    indices.SetCount(count);
    // Only entries past the old count are cleared; when the array shrinks the loop does not run.
    for (int i = old; i < count; i++)
        indices[i] = 0;
}

void Mesh::SetVertexCount(int count)
{
    vertexCount = count;
    // Reaches only attributes already added; one added later keeps its own size until the next
    // call. For 10 vertices of 3 components, an array of 12 floats grows to 30 and floats 12 to 29
    // become 0.
    for (int a = 0; a < attributes.GetCount(); a++)
    {
        Array<float>& values = attributes[a]->values;
        const int old = values.GetCount();
        const int wanted = count * attributes[a]->components;
        values.SetCount(wanted);
        for (int i = old; i < wanted; i++)
            values[i] = 0.0f;
    }
}

// Every index of a single-index mesh names a vertex.
void Mesh::CheckSingleIndices() const
{
    for (int i = 0; i < indices.GetCount(); i++)
    {
        if (indices[i] < 0 || indices[i] >= vertexCount)
            throw Exception("Mesh::ConvertToSingleIndexPrVertex(): index out of range");
    }
}

Mesh* Mesh::ConvertToSingleIndexPrVertex()
{
    if (indicesPerVertex == 1)
    {
        CheckSingleIndices();
        // The caller releases one reference whichever path was taken, so returning this mesh has
        // to add one.
        AddRef();
        return this;
    }
    // Merging renumbers the vertices, and the result gets a single range over all of them, so
    // several ranges could not be carried over.
    if (subMeshes.GetCount() > 1)
        throw Exception("Mesh::ConvertToSingleIndexPrVertex only supports meshes with one SubMesh");

    const int k = indicesPerVertex;
    // Indices left over after the last whole corner are ignored: 20 indices at 3 per corner give 6
    // corners. The test also avoids dividing by zero.
    const int n = k > 0 ? indices.GetCount() / k : 0;
    const int attributeCount = attributes.GetCount();
    // The offset is added to a corner's first index below, so it must stay inside the tuple or it
    // would read a neighbouring corner.
    for (int a = 0; a < attributeCount; a++)
    {
        if (attributes[a]->offset < 0 || attributes[a]->offset >= k || attributes[a]->components < 0)
            throw Exception("Mesh::ConvertToSingleIndexPrVertex(): index out of range");
    }

    // Held by Managed so that the range check in the loop can throw without leaking the new mesh.
    Managed<Mesh> result(new Mesh);
    std::vector<Attribute*> targets(static_cast<size_t>(attributeCount));
    for (int a = 0; a < attributeCount; a++)
    {
        const Attribute* source = attributes[a];
        Attribute* target = new Attribute;
        target->semantic = source->semantic;
        target->offset = source->offset;
        target->components = source->components;
        target->values.Reserve(2 * source->values.GetCount());
        result->AddAttribute(target);
        target->Release();
        // The raw pointer stays valid because the result mesh holds a reference.
        targets[static_cast<size_t>(a)] = target;
    }
    Mesh& m = *result.Get();
    m.indicesPerVertex = 1;
    m.indices.Reserve(2 * indices.GetCount());

    int* data = indices.GetData();
    // The map holds vertex number + 1, so that the 0 of a new entry means "not seen yet".
    HashMap<Tuple, int> vertices(6);
    int next = 0;
    for (int c = 0; c < n; c++)
    {
        // With two indices per corner, (0,0), (1,0), (0,0) gives the first two corners the entries
        // 1 and 2, and the third finds 1 again. The new indices are 0, 1, 0 over two vertices.
        int& slot = vertices[Tuple(c * k, k, data)];
        if (slot == 0)
        {
            for (int a = 0; a < attributeCount; a++)
            {
                const Attribute* source = attributes[a];
                const int components = source->components;
                const int i = data[c * k + source->offset];
                // Widened before the sum: an index of INT_MAX must not wrap into range.
                if (i < 0 || (static_cast<long long>(i) + 1) * components > source->values.GetCount())
                    throw Exception("Mesh::ConvertToSingleIndexPrVertex(): index out of range");
                Array<float>& values = targets[static_cast<size_t>(a)]->values;
                const float* from = source->values.GetData() + static_cast<size_t>(i) * components;
                for (int j = 0; j < components; j++)
                    values.Add(from[j]);
            }
            slot = ++next;
        }
        m.indices.Add(slot - 1);
    }
    // Assigned directly, since each new vertex already appended its components to every attribute.
    m.vertexCount = next;
    // The old range is replaced and only its primitive type is kept. A mesh without a sub-mesh
    // gets none here either.
    if (subMeshes.GetCount() == 1)
        m.AddSubMesh(0, m.indices.GetCount(), 0, next, subMeshes[0].primitiveType);

    Mesh* converted = result.Get();
    // Keeps the mesh alive when the local Managed gives up its reference on return.
    converted->AddRef();
    return converted;
}

Geometry* Mesh::CreateGeometry(Graphics::Device* device, Graphics::BufferMode mode)
{
    Managed<Mesh> single(ConvertToSingleIndexPrVertex());
    const Mesh& s = *single.Get();
    const int count = s.vertexCount;
    const int attributeCount = s.attributes.GetCount();
    // The upload reads count * components floats, so a shorter array would be read past its end.
    // Surplus values are allowed and not uploaded.
    for (int a = 0; a < attributeCount; a++)
    {
        const Attribute* attribute = s.attributes[a];
        if (static_cast<long long>(count) * attribute->components > attribute->values.GetCount())
            throw Exception("Mesh::CreateGeometry(): attribute shorter than the vertex count");
    }

    Managed<Geometry> geometry(new Geometry(device));
    geometry->SetVertexCount(count);
    std::vector<Graphics::InputElementDescriptor> elements;
    for (int a = 0; a < attributeCount; a++)
    {
        const Attribute* attribute = s.attributes[a];
        const int stride = attribute->components * 4;
        // Element a names slot a and its buffer is added in the same pass, which gives the pairing
        // that Geometry reads and draws by. Three components make a stride of 12, so 100 vertices
        // take 1200 bytes.
        elements.push_back(
            Graphics::InputElementDescriptor(static_cast<Graphics::Semantic>(attribute->semantic), a,
                                             attribute->components, 0, Graphics::DataTypeFloat32, false));
        Managed<Graphics::VertexBuffer> buffer(device->CreateVertexBuffer(mode, count * stride, stride));
        buffer->SetData(attribute->values.GetData(), 0, count * stride);
        geometry->AddVertexBuffer(buffer.Get());
    }
    Managed<Graphics::InputLayout> layout(
        device->CreateInputLayout(elements.data(), static_cast<int>(elements.size())));
    geometry->SetInputLayout(layout.Get());

    const int indexCount = s.indices.GetCount();
    geometry->SetIndexCount(indexCount);
    // Indices are uploaded as 32-bit values whatever the vertex count; the stride of 4 tells
    // Geometry::GetIndex how to read them.
    Managed<Graphics::IndexBuffer> indexBuffer(device->CreateIndexBuffer(mode, indexCount * 4, 4));
    indexBuffer->SetData(s.indices.GetData(), 0, indexCount * 4);
    geometry->SetIndexBuffer(indexBuffer.Get());

    for (int i = 0; i < s.subMeshes.GetCount(); i++)
    {
        const SubMesh& sub = s.subMeshes[i];
        geometry->AddSubMesh(sub.firstIndex, sub.indexCount, sub.firstVertex, sub.endVertex,
                             sub.primitiveType);
    }
    Geometry* result = geometry.Get();
    result->AddRef();
    return result;
}

} // namespace Utils
} // namespace Korvan
