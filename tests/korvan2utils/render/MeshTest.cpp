// CPU meshes: conversion of per-attribute indices to one index per vertex, and upload into a geometry on a
// device whose buffers keep their bytes.
#include "BufferDevice.h"

#include "korvan/core/Managed.h"
#include "korvan2utils/render/Geometry.h"
#include "korvan2utils/render/Mesh.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils;
using Testing::BufferDevice;

namespace
{

// Checks the mesh conversion and the geometry upload on meshes small enough for every expected
// index and float to be written out. The helpers fill a mesh from plain vectors and copy its
// contents back into vectors for comparison. Tests set the indices per vertex, the indices and,
// where needed, the vertex count and sub-meshes before they convert or upload. The attribute
// pointer returned here is borrowed: the creator's reference is gone, so it is valid only while
// the mesh holds the attribute.
Mesh::Attribute* AddAttribute(Mesh& mesh, int semantic, int offset, int components, std::vector<float> values)
{
    Mesh::Attribute* a = new Mesh::Attribute;
    a->semantic = semantic;
    a->offset = offset;
    a->components = components;
    for (float v : values)
        a->values.Add(v);
    mesh.AddAttribute(a);
    a->Release();
    return a;
}

// Sets the count before writing, so the mesh ends with exactly these indices.
void SetIndices(Mesh& mesh, const std::vector<int>& indices)
{
    mesh.SetIndexCount(static_cast<int>(indices.size()));
    for (size_t i = 0; i < indices.size(); i++)
        mesh.SetIndex(static_cast<int>(i), indices[i]);
}

std::vector<float> Values(const Mesh::Attribute* a)
{
    return std::vector<float>(a->values.GetData(), a->values.GetData() + a->values.GetCount());
}

std::vector<int> Indices(const Mesh& mesh)
{
    std::vector<int> out;
    for (int i = 0; i < mesh.GetIndexCount(); i++)
        out.push_back(mesh.GetIndex(i));
    return out;
}

// Four positions (x = 0 to 3) and two normals (z = 1, z = -1), indexed separately: k = 2.
Mesh* TwoTriangles(const std::vector<int>& corners)
{
    // Corners are (position, normal) pairs, so two triangles take twelve numbers. The caller owns
    // the returned reference and adds any sub-mesh itself.
    Mesh* mesh = new Mesh;
    AddAttribute(*mesh, Graphics::SemanticPosition, 0, 3, {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0});
    AddAttribute(*mesh, Graphics::SemanticNormal, 1, 3, {0, 0, 1, 0, 0, -1});
    mesh->SetIndicesPrVertex(2);
    SetIndices(*mesh, corners);
    return mesh;
}

TEST(MeshTest, SharedCornersBecomeOneVertexInOrderOfFirstUse)
{
    // Triangles (2, 1, 0) and (1, 2, 3) share the edge 1-2, every corner with normal 0.
    Managed<Mesh> mesh(TwoTriangles({2, 0, 1, 0, 0, 0, 1, 0, 2, 0, 3, 0}));
    mesh->AddSubMesh(0, 12, 0, 4, Graphics::PrimitiveTypeTriangles);
    Managed<Mesh> single(mesh->ConvertToSingleIndexPrVertex());
    ASSERT_NE(single.Get(), mesh.Get());
    EXPECT_EQ(single->GetIndicesPrVertex(), 1);
    EXPECT_EQ(single->GetVertexCount(), 4);
    // The corners are positions 2, 1, 0, 1, 2, 3. The first three get numbers 0, 1, 2; then 1 and
    // 2 are met again and reuse 1 and 0, and position 3 becomes vertex 3.
    EXPECT_EQ(Indices(*single.Get()), (std::vector<int>{0, 1, 2, 1, 0, 3}));
    ASSERT_EQ(single->GetAttributeCount(), 2);
    // Values follow the new numbering, so position 2 comes first.
    EXPECT_EQ(Values(single->GetAttribute(0)), (std::vector<float>{2, 0, 0, 1, 0, 0, 0, 0, 0, 3, 0, 0}));
    EXPECT_EQ(Values(single->GetAttribute(1)), (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(single->GetAttribute(1)->semantic, Graphics::SemanticNormal);
    EXPECT_EQ(single->GetAttribute(1)->components, 3);
    // Every corner converted, whatever the source sub-mesh said.
    ASSERT_EQ(single->GetSubMeshCount(), 1);
    // The source range of 12 separate indices becomes 6, since each pair is now one index.
    EXPECT_EQ(single->GetSubMesh(0), (SubMesh{0, 6, 0, 4, Graphics::PrimitiveTypeTriangles}));
}

// Positions 0 and 2 each occur with both normals, so four positions become six vertices and no
// corner is shared.
TEST(MeshTest, ThePositionWithTwoNormalsGivesTwoVertices)
{
    Managed<Mesh> mesh(TwoTriangles({0, 0, 1, 0, 2, 0, 0, 1, 2, 1, 3, 1}));
    Managed<Mesh> single(mesh->ConvertToSingleIndexPrVertex());
    EXPECT_EQ(single->GetVertexCount(), 6);
    EXPECT_EQ(Indices(*single.Get()), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    const std::vector<float> normals = Values(single->GetAttribute(1));
    const std::vector<float> positions = Values(single->GetAttribute(0));
    // Vertices 0 and 3 both come from position 0. With three floats each, vertex 3 starts at 9 and
    // its normal's z is at 11.
    EXPECT_EQ(positions[0], positions[9]);
    EXPECT_EQ(normals[2], 1);
    EXPECT_EQ(normals[11], -1);
    // Without a sub-mesh the result has none.
    EXPECT_EQ(single->GetSubMeshCount(), 0);
}

TEST(MeshTest, ASingleIndexMeshIsReturnedItselfWithAReference)
{
    Managed<Mesh> mesh(new Mesh);
    AddAttribute(*mesh.Get(), Graphics::SemanticPosition, 0, 2, {0, 0, 1, 1});
    // With one index per vertex, this count is the limit for the indices.
    mesh->SetVertexCount(2);
    SetIndices(*mesh.Get(), {0, 1, 1});
    Mesh* same = mesh->ConvertToSingleIndexPrVertex();
    EXPECT_EQ(same, mesh.Get());
    // One reference belongs to the Managed and one to the returned pointer, which the caller must
    // release even though no new mesh was made.
    EXPECT_EQ(mesh->GetReferenceCount(), 2);
    same->Release();
}

TEST(MeshTest, FaultsAreReportedBeforeAnythingIsRead)
{
    const std::string range = "Mesh::ConvertToSingleIndexPrVertex(): index out of range";
    // Each row breaks one rule. Index 4 is the first past four positions, and INT_MAX would
    // overflow an int if multiplied by three components. Offset 2 lies outside a corner of two
    // indices. The row with two sub-meshes has valid indices, so its message can come only from
    // the sub-mesh count.
    struct Case
    {
        const char* what;
        std::vector<int> corners;
        int k;
        int subMeshes;
        int normalOffset;
        std::string message;
    } cases[] = {
        {"two sub-meshes",
         {0, 0, 1, 0, 2, 0},
         2,
         2,
         1,
         "Mesh::ConvertToSingleIndexPrVertex only supports meshes with one SubMesh"},
        {"position past the values", {0, 0, 1, 0, 4, 0}, 2, 1, 1, range},
        {"position at the end of the int range", {0, 0, 1, 0, INT_MAX, 0}, 2, 1, 1, range},
        {"negative normal", {0, 0, 1, -1, 2, 0}, 2, 0, 1, range},
        {"normal offset outside a corner", {0, 0, 1, 0, 2, 0}, 2, 0, 2, range},
        {"single index at the vertex count", {0, 1, 4}, 1, 0, 0, range},
        {"negative single index", {0, -1, 2}, 1, 0, 0, range},
    };
    for (const Case& c : cases)
    {
        Managed<Mesh> mesh(TwoTriangles(c.corners));
        mesh->SetIndicesPrVertex(c.k);
        mesh->GetAttribute(1)->offset = c.normalOffset;
        // The single-index rows need a vertex count of their own; with 4, index 4 is the first one
        // refused.
        if (c.k == 1)
            mesh->SetVertexCount(4);
        for (int s = 0; s < c.subMeshes; s++)
            mesh->AddSubMesh(0, 3, 0, 3, Graphics::PrimitiveTypeTriangles);
        try
        {
            // Reaching the next line means the fault went unnoticed; without the explicit failure
            // there, the test would pass silently.
            Managed<Mesh> single(mesh->ConvertToSingleIndexPrVertex());
            ADD_FAILURE() << c.what << ": no exception";
        }
        catch (const Exception& e)
        {
            EXPECT_EQ(std::string(e.GetMessage().GetCString()), c.message) << c.what;
        }
    }
}

TEST(MeshTest, CreateGeometryUploadsOneFloatBufferPerAttributeAndGivesTheMeshBack)
{
    // Declared first, so it is destroyed after the geometry and meshes below.
    BufferDevice device;
    Managed<Mesh> mesh(TwoTriangles({2, 0, 1, 0, 0, 0, 1, 0, 2, 0, 3, 0}));
    // Texture coordinates of 2 components share the position indices.
    AddAttribute(*mesh.Get(), Graphics::SemanticTexcoord0, 0, 2, {0, 0, 1, 0, 0, 1, 1, 1});
    mesh->AddSubMesh(0, 12, 0, 4, Graphics::PrimitiveTypeTriangles);
    // Converted separately to give the expected contents; the upload below starts from the mesh
    // with separate indices.
    Managed<Mesh> single(mesh->ConvertToSingleIndexPrVertex());

    Managed<Geometry> geometry(mesh->CreateGeometry(&device, Graphics::BufferModeStatic));
    ASSERT_EQ(device.vertexBuffers.size(), 3u);
    // Strides are components times 4 bytes: 12 for three floats, 8 for two.
    EXPECT_EQ(device.vertexBuffers[0]->stride, 12);
    EXPECT_EQ(device.vertexBuffers[1]->stride, 12);
    EXPECT_EQ(device.vertexBuffers[2]->stride, 8);
    EXPECT_EQ(device.vertexBuffers[2]->GetSize(), 4 * 8);
    EXPECT_EQ(device.vertexBuffers[2]->mode, Graphics::BufferModeStatic);
    ASSERT_EQ(device.indexBuffers.size(), 1u);
    EXPECT_EQ(device.indexBuffers[0]->stride, 4);
    // Six corners, not the twelve separate indices of the source.
    EXPECT_EQ(device.indexBuffers[0]->GetSize(), 6 * 4);
    ASSERT_EQ(device.layouts.size(), 1u);
    const auto& elements = device.layouts[0]->elements;
    ASSERT_EQ(elements.size(), 3u);
    for (int i = 0; i < 3; i++)
    {
        // Each attribute has a buffer and slot of its own, so its elements start at offset 0.
        EXPECT_EQ(elements[i].slot, i);
        EXPECT_EQ(elements[i].offset, 0);
        EXPECT_EQ(elements[i].componentType, Graphics::DataTypeFloat32);
        EXPECT_FALSE(elements[i].normalized);
    }
    EXPECT_EQ(elements[2].semantic, Graphics::SemanticTexcoord0);
    EXPECT_EQ(elements[2].componentCount, 2);
    EXPECT_EQ(geometry->GetVertexCount(), 4);
    EXPECT_EQ(geometry->GetIndexCount(), 6);

    // Reading the geometry back tests the uploaded bytes themselves, not just their sizes.
    Managed<Mesh> back(geometry->CreateMesh());
    EXPECT_EQ(back->GetIndicesPrVertex(), 1);
    EXPECT_EQ(back->GetVertexCount(), single->GetVertexCount());
    EXPECT_EQ(Indices(*back.Get()), Indices(*single.Get()));
    ASSERT_EQ(back->GetAttributeCount(), single->GetAttributeCount());
    for (int a = 0; a < back->GetAttributeCount(); a++)
    {
        EXPECT_EQ(back->GetAttribute(a)->semantic, single->GetAttribute(a)->semantic);
        // With a single index per vertex, every attribute must read index 0 of the corner.
        EXPECT_EQ(back->GetAttribute(a)->offset, 0);
        EXPECT_EQ(back->GetAttribute(a)->components, single->GetAttribute(a)->components);
        EXPECT_EQ(Values(back->GetAttribute(a)), Values(single->GetAttribute(a))) << "attribute " << a;
    }
    ASSERT_EQ(back->GetSubMeshCount(), 1);
    EXPECT_EQ(back->GetSubMesh(0), single->GetSubMesh(0));
}

TEST(MeshTest, CreateGeometryRefusesAnAttributeShorterThanTheVertexCount)
{
    BufferDevice device;
    Managed<Mesh> mesh(new Mesh);
    AddAttribute(*mesh.Get(), Graphics::SemanticPosition, 0, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    Mesh::Attribute* uv = AddAttribute(*mesh.Get(), Graphics::SemanticTexcoord0, 0, 2, {});
    mesh->SetVertexCount(3);
    SetIndices(*mesh.Get(), {0, 1, 2});
    // The positions do have their full 9 floats, so only this attribute can cause the refusal.
    uv->values.SetCount(5); // one float short of 3 x 2
    try
    {
        Managed<Geometry> geometry(mesh->CreateGeometry(&device, Graphics::BufferModeStatic));
        ADD_FAILURE() << "no exception";
    }
    catch (const Exception& e)
    {
        EXPECT_STREQ(e.GetMessage().GetCString(),
                     "Mesh::CreateGeometry(): attribute shorter than the vertex count");
    }
    // The valid position attribute comes first, yet it left no buffer: the refusal precedes any
    // vertex buffer creation.
    EXPECT_TRUE(device.vertexBuffers.empty());
    // A single-index mesh converts to itself with an added reference, so a count of 1 shows that
    // none is left behind by the exception.
    EXPECT_EQ(mesh->GetReferenceCount(), 1);
}

} // namespace
