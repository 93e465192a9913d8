// Debug drawing of shapes into a vertex stream on the recording device: the sphere's split icosahedron and
// the box's twelve triangles, as the stream uploads and draws them.
#include "FakeDevice.h"

#include "korvan2utils/render/GeoStream.h"
#include "korvan2utils/shapes/BoxAligned.h"
#include "korvan2utils/shapes/Sphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils::Shapes;
using Testing::FakeDevice;
using Testing::FakeVertexBuffer;
using V = Korvan::Math::Vector3t<float>;

namespace
{

struct Record
{
    float position[4];
    float normal[3];
    float rest[12];
};

// The records the stream's last draw used.
std::vector<Record> Drawn(FakeDevice& device, Utils::GeoStream& stream, int count)
{
    stream.Draw();
    auto* buffer = static_cast<FakeVertexBuffer*>(device.vertexBuffer);
    std::vector<Record> records(static_cast<size_t>(count));
    std::memcpy(records.data(), buffer->bytes.data(), sizeof(Record) * records.size());
    return records;
}

int DrawCount(const std::vector<std::string>& calls, const std::string& draw)
{
    int n = 0;
    for (const std::string& c : calls)
        n += c == draw;
    return n;
}

TEST(ShapeDrawingTest, ASphereDrawsEightyTrianglesOnItsSurface)
{
    static_assert(sizeof(Record) == 76, "the stream's vertex record");
    FakeDevice device;
    Utils::GeoStream stream(&device, 300);
    Sphere sphere(V(1, 2, 3), 2);
    device.Take();
    sphere.Draw(&stream);
    EXPECT_EQ(DrawCount(device.Take(), "Draw(0, 240)"), 1);

    const std::vector<Record> records = Drawn(device, stream, 240);
    std::set<std::vector<float>> distinct;
    for (const Record& r : records)
    {
        const V n(r.normal[0], r.normal[1], r.normal[2]);
        EXPECT_NEAR(n.GetLength(), 1, 1e-5f);
        // Position = centre + normal x radius.
        EXPECT_NEAR(r.position[0], 1 + 2 * n.x, 1e-5f);
        EXPECT_NEAR(r.position[1], 2 + 2 * n.y, 1e-5f);
        EXPECT_NEAR(r.position[2], 3 + 2 * n.z, 1e-5f);
        EXPECT_EQ(r.position[3], 1);
        distinct.insert({r.position[0], r.position[1], r.position[2]});
    }
    // 12 corners and 30 edge midpoints.
    EXPECT_EQ(distinct.size(), 42u);
    // The first triangle is (a, ab, ac) of the face 0 4 1, a = (-X, 0, Z).
    EXPECT_FLOAT_EQ(records[0].normal[0], -0.525731112119133606f);
    EXPECT_FLOAT_EQ(records[0].normal[2], 0.850650808352039932f);
}

TEST(ShapeDrawingTest, ABoxDrawsTwelveTrianglesOfItsCorners)
{
    FakeDevice device;
    Utils::GeoStream stream(&device, 64);
    stream.Normal(0, 1, 0);
    BoxAligned box(V(0, 0, 0), V(1, 2, 3));
    device.Take();
    box.Draw(&stream);
    EXPECT_EQ(DrawCount(device.Take(), "Draw(0, 36)"), 1);

    const std::vector<Record> records = Drawn(device, stream, 36);
    // The face (2, 3, 1, 0) as (2, 3, 1) and (2, 1, 0): z = 0, corner 2 is (0, 2, 0).
    const float first[6][3] = {{0, 2, 0}, {1, 2, 0}, {1, 0, 0}, {0, 2, 0}, {1, 0, 0}, {0, 0, 0}};
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_EQ(records[static_cast<size_t>(i)].position[j], first[i][j]) << i;
    for (const Record& r : records)
    {
        // Only corners, and the stream's current normal untouched.
        for (int j = 0; j < 3; j++)
            EXPECT_TRUE(r.position[j] == 0 || r.position[j] == (j == 0 ? 1 : j == 1 ? 2 : 3));
        EXPECT_EQ(r.normal[1], 1);
    }
}

} // namespace
