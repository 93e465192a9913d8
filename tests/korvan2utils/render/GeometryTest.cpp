// GPU meshes on a device whose buffers keep their bytes: drawing sub-meshes and reading vertices and indices
// back through mappings kept until the next draw.
#include "BufferDevice.h"

#include "korvan/core/Managed.h"
#include "korvan2utils/render/Geometry.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils;
using Testing::BufferDevice;
using Testing::BytesIndexBuffer;
using Testing::BytesVertexBuffer;

namespace
{
using KorvanTest::MessageOf;
using KorvanTest::NoException;

// Three vertices: float3 positions in buffer 0, int16 x 2 texture coordinates in buffer 1; 16-bit indices
// 0, 1, 2, 0xFFFF; two sub-meshes of different primitive types.
class GeometryTest : public ::testing::Test
{
protected:
    // Builds the mesh entirely through the fake device. The tests rely on the creation order, as
    // they reach the buffers by index in the device's lists.
    void SetUp() override
    {
        geometry = new Geometry(&device);
        const float positions[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        // Nine floats are 36 bytes, and a stride of 12 makes them three vertices.
        Managed<Graphics::VertexBuffer> p(device.CreateVertexBuffer(Graphics::BufferModeStatic, 36, 12));
        p->SetData(positions, 0, 36);
        // 40000 is above 32767, so a signed 16-bit read would turn it into -25536.
        const std::uint16_t uvs[] = {1, 2, 40000, 4, 5, 6};
        Managed<Graphics::VertexBuffer> t(device.CreateVertexBuffer(Graphics::BufferModeStatic, 12, 4));
        t->SetData(uvs, 0, 12);
        // The order of these two calls sets the slots: positions become buffer 0 and texture
        // coordinates buffer 1, as the layout elements below expect.
        geometry->AddVertexBuffer(p.Get());
        geometry->AddVertexBuffer(t.Get());
        const Graphics::InputElementDescriptor elements[] = {
            Graphics::InputElementDescriptor(Graphics::SemanticPosition, 0, 3, 0, Graphics::DataTypeFloat32,
                                             false),
            Graphics::InputElementDescriptor(Graphics::SemanticTexcoord0, 1, 2, 0, Graphics::DataTypeInt16,
                                             false)};
        Managed<Graphics::InputLayout> layout(device.CreateInputLayout(elements, 2));
        geometry->SetInputLayout(layout.Get());
        // The last index is there for the read-back test only. The sub-meshes use index positions
        // 0 to 2 and 1 to 2, so it is never drawn.
        const std::uint16_t indices[] = {0, 1, 2, 0xFFFF};
        Managed<Graphics::IndexBuffer> ib(device.CreateIndexBuffer(Graphics::BufferModeStatic, 8, 2));
        ib->SetData(indices, 0, 8);
        geometry->SetIndexBuffer(ib.Get());
        geometry->SetVertexCount(3);
        geometry->SetIndexCount(4);
        // The arguments are first index, index count, first vertex and end vertex. The end is
        // exclusive: 0 and 3 cover vertices 0, 1 and 2.
        geometry->AddSubMesh(0, 3, 0, 3, Graphics::PrimitiveTypeTriangles);
        geometry->AddSubMesh(1, 2, 1, 3, Graphics::PrimitiveTypeLines);
    }

    void TearDown() override
    {
        // The pointer is null if SetUp failed before creating the geometry. Releasing here also
        // comes before the fixture destroys the device member that the geometry was built on.
        if (geometry)
            geometry->Release();
    }

    BufferDevice device;
    Geometry* geometry = nullptr;
};

TEST_F(GeometryTest, SubMeshesDrawInOrderWithTheirOwnTypes)
{
    // Drops the calls logged by SetUp, so that the comparison sees the draw alone.
    device.Take();
    geometry->Draw();
    // Index buffer, layout and vertex buffers are bound once for the whole mesh; only the
    // primitive type and the draw call repeat for each sub-mesh.
    EXPECT_EQ(device.Take(), (std::vector<std::string>{"SetIndexBuffer(ib0)", "SetInputLayout",
                                                       "SetVertexBuffer(0, vb0)", "SetVertexBuffer(1, vb1)",
                                                       "SetPrimitiveType(3)", "DrawIndexed(0, 3, 0, 3)",
                                                       "SetPrimitiveType(1)", "DrawIndexed(1, 2, 1, 3)"}));
    EXPECT_EQ(geometry->GetTargetType(), TargetDrawable);
}

TEST_F(GeometryTest, SubMeshesOutsideTheirBuffersAreRefusedBeforeAnyDeviceCall)
{
    // The fixture's buffers hold four indices and three vertices.
    struct Case
    {
        SubMesh sub;
        bool indexed;
        bool drawn;
    };
    const Graphics::PrimitiveType t = Graphics::PrimitiveTypeTriangles;
    // The accepted cases sit exactly on the limits: 1 + 3 = 4 indices, and an empty range at
    // vertex 3. The refused ones go past them, as 3 + 2 = 5 does, or use a negative value or an
    // end before its start. 0x7fffffff + 1 does not fit a 32-bit int, so a plain sum could wrap
    // and slip through the check. The last case has a valid range but no index buffer.
    const Case cases[] = {
        {{1, 3, 0, 3, t}, true, true},   {{0, 0, 3, 3, t}, true, true},
        {{0, 5, 0, 3, t}, true, false},  {{3, 2, 0, 3, t}, true, false},
        {{-1, 2, 0, 3, t}, true, false}, {{0, -1, 0, 3, t}, true, false},
        {{0, 3, 0, 4, t}, true, false},  {{0, 3, -1, 3, t}, true, false},
        {{0, 3, 2, 1, t}, true, false},  {{0x7fffffff, 1, 0, 3, t}, true, false},
        {{0, 3, 0, 3, t}, false, false},
    };
    for (const Case& c : cases)
    {
        // A new geometry for each case keeps the sub-meshes apart. Neither the vertex count nor
        // the index count is set on it, so a refusal cannot depend on those setters being called.
        Managed<Geometry> g(new Geometry(&device));
        g->AddVertexBuffer(device.vertexBuffers[0]);
        g->AddVertexBuffer(device.vertexBuffers[1]);
        if (c.indexed)
            g->SetIndexBuffer(device.indexBuffers[0]);
        g->AddSubMesh(c.sub.firstIndex, c.sub.indexCount, c.sub.firstVertex, c.sub.endVertex, t);
        device.Take();
        // MessageOf turns the outcome into text, either the exception's message or NoException, so
        // that the device log can still be examined after a throw.
        const std::string message = MessageOf([&] { g->Draw(); });
        std::vector<std::string> calls = device.Take();
        if (c.drawn)
        {
            EXPECT_EQ(message, NoException) << c.sub.firstIndex << " " << c.sub.indexCount;
            EXPECT_FALSE(calls.empty());
        }
        else
        {
            EXPECT_EQ(message, "Geometry::Draw(): sub-mesh outside the buffers")
                << c.sub.firstIndex << " " << c.sub.indexCount << " " << c.sub.firstVertex << " "
                << c.sub.endVertex << (c.indexed ? "" : " without index buffer");
            // An empty log shows that the range check comes before the first binding, so a refused
            // draw leaves the device state as it was.
            EXPECT_TRUE(calls.empty());
        }
    }
}

TEST_F(GeometryTest, ReadBackLocksEachBufferOnceUntilTheNextDraw)
{
    BytesVertexBuffer* positions = device.vertexBuffers[0];
    float out[3];
    geometry->GetVertexAttribute(0, Graphics::SemanticPosition, out);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{0, 1, 2}));
    geometry->GetVertexAttribute(2, Graphics::SemanticPosition, out);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{6, 7, 8}));
    // Two reads but one lock: the second read used the mapping that the first one left open.
    EXPECT_EQ(positions->locks, 1);
    EXPECT_TRUE(positions->locked);
    // Only the buffer that holds the requested attribute is mapped; the texture coordinates were
    // not asked for.
    EXPECT_EQ(device.vertexBuffers[1]->locks, 0);

    geometry->Draw();
    // Draw has to close the mapping before the device uses the buffer. The next read then needs a
    // new lock, which is why the count reaches 2 at the end.
    EXPECT_FALSE(positions->locked);
    EXPECT_EQ(positions->unlocks, 1);
    geometry->GetVertexAttribute(1, Graphics::SemanticPosition, out);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{3, 4, 5}));
    EXPECT_EQ(positions->locks, 2);
}

TEST_F(GeometryTest, IntegerComponentsAndSixteenBitIndicesReadUnsigned)
{
    float uv[2];
    geometry->GetVertexAttribute(1, Graphics::SemanticTexcoord0, uv);
    // The integer arrives as its plain value, without scaling to the range 0 to 1, because the
    // element is declared as not normalized.
    EXPECT_EQ(uv[0], 40000);
    EXPECT_EQ(uv[1], 4);
    EXPECT_EQ(geometry->GetIndex(2), 2);
    // 0xFFFF must widen to 65535; a signed read would give -1.
    EXPECT_EQ(geometry->GetIndex(3), 65535);
    // Index reads share one mapping in the same way as vertex reads.
    EXPECT_EQ(device.indexBuffers[0]->locks, 1);
}

TEST_F(GeometryTest, ReadBackFaults)
{
    // Four floats, since the colour element requested at the end of the test has four components.
    float out[4];
    EXPECT_EQ(MessageOf([&] { geometry->GetVertexAttribute(0, Graphics::SemanticNormal, out); }),
              "Geometry::GetVertexAttribute(): the requested attribute does not exist in the geometry.");
    // With three vertices, 3 is the first number past the end. The index check below does the same
    // with 4 of four indices.
    EXPECT_EQ(MessageOf([&] { geometry->GetVertexAttribute(3, Graphics::SemanticPosition, out); }),
              "Geometry::GetVertexAttribute(): vertex out of range");
    EXPECT_EQ(MessageOf([&] { geometry->GetVertexAttribute(-1, Graphics::SemanticPosition, out); }),
              "Geometry::GetVertexAttribute(): vertex out of range");
    EXPECT_EQ(MessageOf([&] { geometry->GetIndex(4); }), "Geometry::GetIndex(): index out of range");
    // The largest int catches a check that first adds one or multiplies by the index size, as
    // either would overflow.
    EXPECT_EQ(MessageOf([&] { geometry->GetIndex(INT_MAX); }), "Geometry::GetIndex(): index out of range");

    // An element of a type that has no conversion.
    const Graphics::InputElementDescriptor bytes[] = {
        Graphics::InputElementDescriptor(Graphics::SemanticColor, 0, 4, 0, Graphics::DataTypeUInt8, false)};
    Managed<Graphics::InputLayout> layout(device.CreateInputLayout(bytes, 1));
    // This replaces the fixture's layout, so the position and texture elements can no longer be
    // found. The case therefore has to stay last in this test.
    geometry->SetInputLayout(layout.Get());
    EXPECT_EQ(MessageOf([&] { geometry->GetVertexAttribute(0, Graphics::SemanticColor, out); }),
              "Geometry::GetVertexAttribute(): Unknown component type");
}

} // namespace
