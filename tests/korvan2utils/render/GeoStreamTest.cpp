// The vertex stream on the recording device: the layout and buffer it makes, the 76-byte records with the
// current values, overflow, and what End and Draw hand to the device.
#include "FakeDevice.h"

#include "korvan/core/Exception.h"
#include "korvan2utils/render/GeoStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Graphics;
using Testing::FakeDevice;
using Testing::FakeInputLayout;
using Testing::FakeVertexBuffer;

namespace
{
using Calls = std::vector<std::string>;
// Position, normal, colour, texture coordinates 0 and 1.
using Record = std::vector<float>;

// Each test builds its stream as a local on this fixture's device, so the stream is gone before
// the device is destroyed.
class GeoStreamTest : public ::testing::Test
{
protected:
    FakeVertexBuffer* Buffer() { return static_cast<FakeVertexBuffer*>(device.vertexBuffer); }

    // The records of the stream's buffer as the device received them, after a Draw bound it.
    std::vector<Record> Uploaded(Utils::GeoStream& stream, int vertices)
    {
        // Draw is needed for its binding: the fake device's current vertex buffer is what Buffer
        // returns. The Take after it discards the calls made here, so a test's next Take shows
        // only its own.
        stream.Draw();
        device.Take();
        std::vector<Record> records;
        for (int i = 0; i < vertices; i++)
        {
            // 4 + 3 + 4 + 4 + 4 = 19 floats, which at four bytes each make the 76 bytes copied
            // below.
            Record r(19);
            std::memcpy(r.data(), Buffer()->bytes.data() + 76 * i, 76);
            records.push_back(r);
        }
        return records;
    }

    FakeDevice device;
};

TEST_F(GeoStreamTest, MakesAVolatileBufferOf76ByteVerticesAndALayoutOfFiveFloatElements)
{
    Utils::GeoStream stream(&device, 6);
    EXPECT_EQ(stream.GetTargetType(), Utils::TargetDrawable);
    // Taken straight after construction, so the two entries are the constructor's own calls, the
    // layout before the buffer.
    const Calls made = device.Take();
    ASSERT_EQ(made.size(), 2u);
    // The comparison stops at the first closing parenthesis, so whatever the log adds after it
    // does not matter here.
    EXPECT_EQ(made[0].substr(0, made[0].find(')') + 1), "CreateInputLayout(5)");
    // Six vertices of 76 bytes are 456 bytes.
    EXPECT_EQ(made[1].substr(0, made[1].find(')') + 1), "CreateVertexBuffer(mode 2, 456, 76)");

    // An empty primitive is enough: End with true binds the layout even with no vertices, and only
    // then can it be read from the device.
    stream.Begin(PrimitiveTypeTriangles);
    stream.End(true);
    auto* layout = static_cast<FakeInputLayout*>(device.inputLayout);
    ASSERT_NE(layout, nullptr);
    struct Element
    {
        Semantic semantic;
        int components, offset;
    };
    // Each offset is the sum of the sizes before it: 16 bytes of position, then 12 of normal gives
    // 28, 16 of colour gives 44, and 16 of the first texture coordinate gives 60. The last element
    // ends at 76, the stride.
    const Element expected[] = {{SemanticPosition, 4, 0},
                                {SemanticNormal, 3, 16},
                                {SemanticColor, 4, 28},
                                {SemanticTexcoord0, 4, 44},
                                {SemanticTexcoord1, 4, 60}};
    ASSERT_EQ(layout->elements.size(), 5u);
    for (int i = 0; i < 5; i++)
    {
        SCOPED_TRACE("element " + std::to_string(i));
        const InputElementDescriptor& e = layout->elements[i];
        EXPECT_EQ(e.semantic, expected[i].semantic);
        EXPECT_EQ(e.slot, 0);
        EXPECT_EQ(e.componentCount, expected[i].components);
        EXPECT_EQ(e.offset, expected[i].offset);
        EXPECT_EQ(e.componentType, DataTypeFloat32);
        EXPECT_FALSE(e.normalized);
    }
}

TEST_F(GeoStreamTest, EachVertexRecordsTheCurrentValuesAtTheMomentItIsEmitted)
{
    Utils::GeoStream stream(&device, 8);
    // Set before Begin: applies until changed.
    stream.Color(0.5f, 0.25f, 0.125f);
    stream.Begin(PrimitiveTypeLineStrip);
    // The short forms fill in what is left out: z becomes 0 and w becomes 1, so this vertex is
    // stored as 1, 2, 0, 1.
    stream.Vertex(1, 2);
    // Set after the first vertex, so that record must keep the initial normal and only the
    // following ones show this value.
    stream.Normal(1, 0, 0);
    stream.TexCoord(3, 4);
    stream.Vertex(1, 2, 3);
    stream.Color(0.1f, 0.2f, 0.3f, 0.4f);
    // With three components the fourth becomes 1, giving 5, 6, 7, 1. The two-component form above
    // gives 3, 4, 0, 1.
    stream.TexCoord(5, 6, 7);
    stream.TexCoord1(8, 9, 10, 11);
    stream.Vertex(1, 2, 3, 4);
    stream.Normal(Math::Vector3t<float>(0, 1, 0));
    stream.Color(Math::Vector4t<float>(0.9f, 0.8f, 0.7f, 0.6f));
    stream.TexCoord(Math::Vector4t<float>(12, 13, 14, 15));
    stream.TexCoord1(Math::Vector4t<float>(16, 17, 18, 19));
    stream.Vertex(Math::Vector4t<float>(5, 6, 7, 8));
    // No vertex follows in this primitive, so these values must be absent from its four records.
    // They turn up in the first record of the next primitive.
    stream.TexCoord(20, 21, 22, 23);
    device.Take();
    stream.End(false);
    EXPECT_EQ(stream.GetCount(), 4);
    // Four records of 76 bytes are 304, less than the 608 the buffer can hold.
    EXPECT_EQ(device.Take(), Calls({"SetData(vb2, 0, 304)"}));
    const std::vector<Record> expected = {
        // position, normal (initially 0 0 1), colour, texture 0 (initially 0 0 0 1), texture 1 (0 0 0 0)
        {1, 2, 0, 1, 0, 0, 1, 0.5f, 0.25f, 0.125f, 1, 0, 0, 0, 1, 0, 0, 0, 0},
        {1, 2, 3, 1, 1, 0, 0, 0.5f, 0.25f, 0.125f, 1, 3, 4, 0, 1, 0, 0, 0, 0},
        {1, 2, 3, 4, 1, 0, 0, 0.1f, 0.2f, 0.3f, 0.4f, 5, 6, 7, 1, 8, 9, 10, 11},
        {5, 6, 7, 8, 0, 1, 0, 0.9f, 0.8f, 0.7f, 0.6f, 12, 13, 14, 15, 16, 17, 18, 19},
    };
    EXPECT_EQ(Uploaded(stream, 4), expected);

    // The current values carry over into the next primitive, which starts at the first record again.
    stream.Begin(PrimitiveTypePoints);
    stream.Vertex(9, 9);
    stream.End(false);
    EXPECT_EQ(device.Take(), Calls({"SetData(vb2, 0, 76)"}));
    EXPECT_EQ(Uploaded(stream, 1), std::vector<Record>({{9, 9, 0, 1, 0, 1, 0, 0.9f, 0.8f, 0.7f, 0.6f, 20, 21,
                                                         22, 23, 16, 17, 18, 19}}));
}

TEST_F(GeoStreamTest, TheVertexPastTheCapacityThrowsAndBeginMakesRoomAgain)
{
    Utils::GeoStream stream(&device, 6);
    // The second round starts from a full stream, which shows that Begin resets the write
    // position. Its x values are 10 to 15 instead of 0 to 5, so data left over from the first
    // round would be noticed.
    for (int round = 0; round < 2; round++)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        stream.Begin(PrimitiveTypeTriangles);
        for (int i = 0; i < 6; i++)
            stream.Vertex(static_cast<float>(10 * round + i), 0);
        try
        {
            // The seventh vertex must be refused without touching the six before it; 99 is a value
            // that none of the expected records contains.
            stream.Vertex(99, 0);
            ADD_FAILURE() << "no exception";
        }
        catch (const Exception& e)
        {
            EXPECT_STREQ(e.GetMessage().GetCString(), "GeoStream Vertex Overflow");
        }
        // What was written stays, and is uploaded.
        EXPECT_EQ(stream.GetCount(), 6);
        // End still has to work after the exception, so a caller that catches it can upload what
        // fitted.
        stream.End(false);
        const std::vector<Record> records = Uploaded(stream, 6);
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(records[i][0], static_cast<float>(10 * round + i));
    }
}

TEST_F(GeoStreamTest, EndUploadsOnlyWhatWasWrittenAndDrawDrawsTheLastUploadAsOftenAsAsked)
{
    Utils::GeoStream stream(&device, 6);
    device.Take();
    stream.Begin(PrimitiveTypeTriangleStrip);
    for (int i = 0; i < 4; i++)
        stream.Vertex(static_cast<float>(i), 0);
    stream.End(false);
    stream.Draw();
    stream.Draw();
    // Each Draw repeats the whole binding, so it does not depend on what was bound on the device
    // in between.
    const Calls draw = {"SetVertexBuffer(0, vb2)", "SetPrimitiveType(4)", "SetInputLayout(layout1)",
                        "Draw(0, 4)"};
    Calls expected = {"SetData(vb2, 0, 304)"};
    expected.insert(expected.end(), draw.begin(), draw.end());
    expected.insert(expected.end(), draw.begin(), draw.end());
    EXPECT_EQ(device.Take(), expected);

    // Vertices and a primitive type given after End wait for the next End; End with true uploads and draws.
    stream.Begin(PrimitiveTypeLines);
    stream.Vertex(0, 0);
    stream.Vertex(1, 1);
    // Two line vertices are pending here, yet the calls must still be those of the strip with four
    // vertices.
    stream.Draw();
    EXPECT_EQ(device.Take(), draw);
    stream.End(true);
    // Two records of 76 bytes are 152. Only now do the new primitive type and the count of 2 reach
    // the device.
    EXPECT_EQ(device.Take(), Calls({"SetData(vb2, 0, 152)", "SetVertexBuffer(0, vb2)", "SetPrimitiveType(1)",
                                    "SetInputLayout(layout1)", "Draw(0, 2)"}));
}

TEST_F(GeoStreamTest, TheFullscreenQuadIsTwoTrianglesOverClipSpaceWithTextureOriginAtTheBottomLeft)
{
    Utils::GeoStream stream(&device, 6);
    // A colour other than white shows that the quad takes over the current colour.
    stream.Color(0.5f, 0.5f, 0.5f, 0.5f);
    device.Take();
    // The values 7 to 10 appear neither in the device calls nor in the records expected below.
    stream.DrawFullscreenQuad(7, 8, 9, 10);
    EXPECT_EQ(device.Take(), Calls({"SetData(vb2, 0, 456)", "SetVertexBuffer(0, vb2)", "SetPrimitiveType(3)",
                                    "SetInputLayout(layout1)", "Draw(0, 6)"}));
    // Both texture coordinates follow from the position as (x + 1) / 2 and (y + 1) / 2, so y = -1,
    // the bottom of clip space, gets 0. The triangles share the diagonal from (-1, -1) to (1, 1).
    const float corners[6][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1},
                                 {-1, -1, 0, 0}, {1, 1, 1, 1},  {-1, 1, 0, 1}};
    std::vector<Record> expected;
    for (const auto& c : corners)
        expected.push_back({c[0], c[1], 0, 1, 0, 0, 1, 0.5f, 0.5f, 0.5f, 0.5f, c[2], c[3], 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Uploaded(stream, 6), expected);

    // The last texture coordinate stays current.
    stream.Begin(PrimitiveTypePoints);
    stream.Vertex(0, 0);
    stream.End(false);
    const Record after = Uploaded(stream, 1)[0];
    // The first texture coordinate starts at float 4 + 3 + 4 = 11 and takes four floats. Its value
    // is that of the last corner, (-1, 1).
    EXPECT_EQ(Record(after.begin() + 11, after.begin() + 15), Record({0, 1, 0, 0}));
}

TEST_F(GeoStreamTest, DeviceFailuresWhileMakingTheStreamLeaveTheConstructor)
{
    // The layout is made first, so the second case fails when a layout already exists while the
    // first fails before anything was made.
    for (const char* call : {"CreateInputLayout", "CreateVertexBuffer"})
    {
        SCOPED_TRACE(call);
        device.failNext = call;
        EXPECT_THROW(Utils::GeoStream(&device, 6), Exception);
    }
}

} // namespace
