// A mesh in CPU memory as importers find it: attributes with their own value arrays, and corners that may
// carry one index per attribute. It is converted to one index per vertex and then into a GPU geometry.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Object.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/Enumerations.h"
#include "korvan2utils/render/SubMesh.h"

namespace Korvan
{
namespace Utils
{

class Geometry;

class Mesh : public Object
{
public:
    class Attribute : public Object
    {
    public:
        Attribute() : semantic(0), offset(0), components(0) {}
        virtual ~Attribute() {}

        // A Graphics::Semantic value.
        int semantic;
        // Position of this attribute's index within a corner's index tuple.
        int offset;
        // Floats per value, 1 to 4.
        int components;
        Array<float> values;
    };

    Mesh();
    virtual ~Mesh();

    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Adds a reference of its own.
    void AddAttribute(Attribute* attribute);
    int GetAttributeCount() const { return attributes.GetCount(); }
    Attribute* GetAttribute(int index) const { return attributes[index]; }

    void AddSubMesh(int firstIndex, int indexCount, int firstVertex, int endVertex,
                    Graphics::PrimitiveType type);
    int GetSubMeshCount() const { return subMeshes.GetCount(); }
    SubMesh GetSubMesh(int index) const { return subMeshes[index]; }

    int GetIndicesPrVertex() const { return indicesPerVertex; }
    void SetIndicesPrVertex(int count) { indicesPerVertex = count; }

    int GetIndexCount() const { return indices.GetCount(); }
    // Resizes the index array; the builder then sets every new entry.
    void SetIndexCount(int count);
    void SetIndex(int position, int value) { indices[position] = value; }
    int GetIndex(int position) const { return indices[position]; }

    int GetVertexCount() const { return vertexCount; }
    // Resizes every attribute's values to count x its components; kept values stay.
    void SetVertexCount(int count);

    // One vertex per distinct tuple of per-attribute indices, numbered in order of first use. The caller
    // owns one reference of the result, which is this mesh itself when it already has one index per vertex.
    Mesh* ConvertToSingleIndexPrVertex();
    // The caller owns the new geometry.
    Geometry* CreateGeometry(Graphics::Device* device, Graphics::BufferMode mode);

private:
    void CheckSingleIndices() const;

    Array<Attribute*> attributes;
    Array<SubMesh> subMeshes;
    Array<int> indices;
    int indicesPerVertex;
    int vertexCount;
};

} // namespace Utils
} // namespace Korvan
