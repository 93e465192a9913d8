// The metaball field on a CPU device: the tables checked against the corner numbering and for closed,
// consistently wound surfaces; the kernel's peak and surface radius; clamping; the vertex cap; even movement
// in small steps across cell borders; and, for many balls, exactly the vertices of the plain polygoniser.
#include "PlainPolygoniser.h"

#include "demos/quelfor/MarchingCubesTables.h"
#include "demos/quelfor/MetaballField.h"
#include "tests/korvan2utils/importers/CpuDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <utility>

using namespace Korvan;
using namespace DemoTest;

namespace
{

// Each field test follows one path: Make builds the field on the CPU device, then Clear, AddBall
// and Polygonise run in that order, and Vertices copies the result back out of the device's
// buffers. Plain runs the reference polygoniser over the values the same field still holds, so the
// two lists compare only if nothing touches the field between Polygonise and Plain. The table
// tests need no device and check the corner, edge and triangle tables against one another. The
// device outlives the field in each test.
class MetaballFieldTest : public ::testing::Test
{
protected:
    // The field goes first because its buffers and layout live on the device; releasing the device
    // before them would leave the field freeing objects of a dead device. The reset does nothing
    // if a test has already destroyed the field.
    void TearDown() override
    {
        field.reset();
        device->Release();
    }

    // Replaces any earlier field, so a reference from a previous call dangles after this one. The
    // new field is built before the old one is destroyed, so both exist on the device for a
    // moment.
    MetaballField& Make(int x, int y, int z, int n, int maxVertices)
    {
        field = std::make_unique<MetaballField>(device, x, y, z, n, maxVertices);
        return *field;
    }

    // The vertices of the last polygonisation, read from the two buffers.
    std::vector<PlainVertex> Vertices()
    {
        auto* positions = static_cast<KorvanTest::CpuVertexBuffer*>(field->GetPositionBuffer());
        auto* normals = static_cast<KorvanTest::CpuVertexBuffer*>(field->GetNormalBuffer());
        // Sized by the reported vertex count, not by the buffers, so what lies beyond the count in
        // them is never read.
        std::vector<PlainVertex> out(static_cast<size_t>(field->GetVertexCount()));
        for (size_t i = 0; i < out.size(); ++i)
        {
            // Both buffers hold 8 bytes per vertex at the same index: vertex 2 starts at byte 16
            // in each.
            std::memcpy(out[i].position, positions->bytes.data() + i * 8, 8);
            std::memcpy(out[i].normal, normals->bytes.data() + i * 8, 8);
        }
        return out;
    }

    // The cap is passed separately from the field's own, so a test can ask for the uncut list of a
    // field that was cut short.
    std::vector<PlainVertex> Plain(int maxVertices)
    {
        return PlainPolygonise(field->GetValues(), field->GetSizeX(), field->GetSizeY(), field->GetSizeZ(),
                               maxVertices);
    }

    KorvanTest::CpuDevice* device = new KorvanTest::CpuDevice();
    std::unique_ptr<MetaballField> field;
};

// Compares bytes, so a difference of one unit in any component counts. This works only while
// PlainVertex has no padding, whose bytes would be compared too.
bool Same(const PlainVertex& a, const PlainVertex& b)
{
    return std::memcmp(&a, &b, sizeof(PlainVertex)) == 0;
}

void ExpectSameVertices(const std::vector<PlainVertex>& expected, const std::vector<PlainVertex>& actual)
{
    // The sizes must match before the loop indexes both lists. A failed ASSERT leaves only this
    // helper; the calling test carries on.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_TRUE(Same(expected[i], actual[i])) << "vertex " << i << " differs";
}

} // namespace

TEST(MarchingCubesTablesTest, EdgeTableIsTheCornerNumberingsAndStartsAsPublished)
{
    // Fixed values anchor the numbering: if the edge table and the corner list were renumbered
    // together, the loop below would still agree with itself.
    const int published[9] = {0, 265, 515, 778, 1030, 1295, 1541, 1804, 2060};
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(published[c], MarchingCubesEdgeTable[c]);
    for (int c = 0; c < 256; ++c)
    {
        // An edge is cut when exactly one of its two corners has its bit set in the case. Case 1
        // sets corner 0 alone, which cuts edges 0, 3 and 8: 1 + 8 + 256 = 265.
        int flags = 0;
        for (int e = 0; e < 12; ++e)
            if ((c >> MarchingCubesEdgeCorners[e][0] & 1) != (c >> MarchingCubesEdgeCorners[e][1] & 1))
                flags |= 1 << e;
        EXPECT_EQ(flags, MarchingCubesEdgeTable[c]) << "case " << c;
    }
}

TEST(MarchingCubesTablesTest, TrianglesUseExactlyTheFlaggedEdges)
{
    for (int c = 0; c < 256; ++c)
    {
        const signed char* row = MarchingCubesTriangleTable[c];
        int used = 0, length = 0;
        // The length is tested before the entry is read, so a row without its -1 stops at 16
        // instead of running into the next row.
        while (length < 16 && row[length] != -1)
            used |= 1 << row[length++];
        ASSERT_LT(length, 16) << "case " << c << " has no terminator";
        EXPECT_EQ(0, length % 3) << "case " << c;
        // Equal masks prove both directions: no triangle touches an uncut edge, and no cut edge is
        // left without a triangle. Cases 0 and 255 have empty rows and a mask of 0.
        EXPECT_EQ(MarchingCubesEdgeTable[c], used) << "case " << c;
    }
}

// Random corners on a grid whose border lies below the level: the triangles of all cells, on global edges,
// must close up with every mesh edge used once in each direction (no holes, one winding).
TEST(MarchingCubesTablesTest, RandomGridsGiveClosedConsistentlyWoundSurfaces)
{
    const int size = 7;
    // A fixed seed makes a failing round repeatable.
    std::mt19937 random(24);
    for (int round = 0; round < 200; ++round)
    {
        std::vector<int> below(size * size * size);
        auto at = [&](int x, int y, int z) { return (z * size + y) * size + x; };
        for (int z = 0; z < size; ++z)
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                {
                    const bool border =
                        x == 0 || y == 0 || z == 0 || x == size - 1 || y == size - 1 || z == size - 1;
                    // The border test comes first, so random bits are drawn only for the 5 x 5 x 5
                    // inner points. With the border below the level, the surface cannot run off
                    // the grid and leave an open edge there.
                    below[at(x, y, z)] = border || (random() & 1);
                }
        // The order must be that of the table's corner bits: corners 0 to 3 go round the y = 0
        // face, and 4 to 7 repeat them at y = 1.
        const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                  {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
        typedef std::pair<int, int> Edge;
        // Counts each side of a triangle by its start and end, where each end is the grid edge
        // that the mesh vertex lies on.
        std::map<std::pair<Edge, Edge>, int> directed;
        for (int z = 0; z < size - 1; ++z)
            for (int y = 0; y < size - 1; ++y)
                for (int x = 0; x < size - 1; ++x)
                {
                    int index = 0, points[8];
                    for (int c = 0; c < 8; ++c)
                    {
                        points[c] = at(x + corner[c][0], y + corner[c][1], z + corner[c][2]);
                        if (below[points[c]])
                            index |= 1 << c;
                    }
                    // Names a cell's edge by its two grid points, smaller index first, so the
                    // cells sharing that edge arrive at the same key whatever its number is in
                    // each.
                    auto global = [&](int e)
                    {
                        const int a = points[MarchingCubesEdgeCorners[e][0]];
                        const int b = points[MarchingCubesEdgeCorners[e][1]];
                        return a < b ? Edge(a, b) : Edge(b, a);
                    };
                    const signed char* row = MarchingCubesTriangleTable[index];
                    for (int i = 0; row[i] != -1; i += 3)
                        for (int k = 0; k < 3; ++k)
                            ++directed[{global(row[i + k]), global(row[i + (k + 1) % 3])}];
                }
        for (const auto& entry : directed)
        {
            ASSERT_EQ(1, entry.second) << "round " << round << ": a mesh edge used twice in one direction";
            // Neighbouring triangles with the same winding pass their shared side in opposite
            // directions. If two cells split a shared face differently, the reverse would be
            // absent here.
            const auto reverse = directed.find({entry.first.second, entry.first.first});
            ASSERT_TRUE(reverse != directed.end()) << "round " << round << ": a hole in the surface";
        }
    }
}

TEST_F(MetaballFieldTest, EmptyFieldGivesNoVerticesEvenBeforeTheFirstClear)
{
    Make(10, 10, 10, 5, 1000);
    field->Polygonise();
    EXPECT_EQ(0, field->GetVertexCount());
    field->Clear();
    field->Polygonise();
    EXPECT_EQ(0, field->GetVertexCount());
    // The two buffers and the layout, released with the field.
    EXPECT_EQ(3, device->alive);
    // Destroyed here and not left to TearDown, so that the count can be read while the device
    // still exists.
    field.reset();
    EXPECT_EQ(0, device->alive);
}

TEST_F(MetaballFieldTest, OneBallPeaksNear4000WithItsSurfaceAboutOneAndThreeQuarterCellsOut)
{
    Make(24, 24, 24, 8, 25000);
    field->Clear();
    // Sub-cell 6 on each axis puts the centre on the grid point 10 + 3.5 + 0.5 = 14.
    field->AddBall(10.5f, 10.5f, 10.5f);
    EXPECT_EQ(4000, field->GetValue(14, 14, 14));
    int largest = 0;
    for (int z = 0; z < 24; ++z)
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                largest = std::max(largest, field->GetValue(x, y, z));
    EXPECT_EQ(4000, largest);

    field->Polygonise();
    const std::vector<PlainVertex> vertices = Vertices();
    // Also keeps the mean below from dividing by zero.
    ASSERT_GT(vertices.size(), 30u);
    EXPECT_EQ(0u, vertices.size() % 3);
    double sum = 0;
    for (const PlainVertex& v : vertices)
    {
        // Positions are stored at 400 units per cell, so the centre at grid point 14 is 5600, and
        // a radius of 1.75 cells is 700 units.
        const double dx = v.position[0] / 400.0 - 14, dy = v.position[1] / 400.0 - 14,
                     dz = v.position[2] / 400.0 - 14;
        const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
        EXPECT_NEAR(1.75, r, 0.2);
        sum += r;
        EXPECT_EQ(1, v.position[3]);
        EXPECT_EQ(0, v.normal[3]);
        // The gradient points inward, towards the centre.
        EXPECT_LT(dx * v.normal[0] + dy * v.normal[1] + dz * v.normal[2], 0);
    }
    EXPECT_NEAR(1.75, sum / vertices.size(), 0.06);
    ExpectSameVertices(Plain(25000), vertices);
}

TEST_F(MetaballFieldTest, BallsOutsideTheGridAreClampedSoTheirKernelStaysInside)
{
    Make(12, 12, 12, 5, 25000);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Between them the cases cover far too high, negative, not a number, and just above the
    // largest start of about 6.917, as 6.99 and 7 are.
    const float cases[][3] = {{1000.0f, -5.0f, nan}, {-1e30f, 1e30f, 6.99f}, {7.0f, 7.0f, 7.0f}};
    for (const auto& ball : cases)
    {
        field->Clear();
        field->AddBall(ball[0], ball[1], ball[2]);
        // The largest start is 12 - 5 - 1/12: cell 6, sub-cell 11; the kernel box reaches point 10.
        for (int z = 0; z < 12; ++z)
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 12; ++x)
                {
                    const int v = field->GetValue(x, y, z);
                    const int p[3] = {x, y, z};
                    for (int axis = 0; axis < 3; ++axis)
                    {
                        // Only NaN differs from itself; it is expected to land at 0 like a
                        // negative coordinate, with the 5-point kernel on points 0 to 4. Every
                        // other coordinate is taken to be clamped high, so a new case with an
                        // ordinary value such as 3 would need its own expected range.
                        const bool low = ball[axis] != ball[axis] || ball[axis] < 0;
                        if (v != 0 && low)
                        {
                            EXPECT_LE(p[axis], 4);
                        }
                        if (v != 0 && !low)
                        {
                            EXPECT_TRUE(p[axis] >= 6 && p[axis] <= 10);
                        }
                    }
                }
        field->Polygonise();
        // Without this, a ball that was dropped entirely would pass, since the checks above look
        // only at non-zero values.
        EXPECT_GT(field->GetVertexCount(), 0);
        ExpectSameVertices(Plain(25000), Vertices());
    }
}

TEST_F(MetaballFieldTest, VertexCapEndsOnAWholeTriangle)
{
    // The caps 0 and 2 leave no room for a triangle; 100 and 101 both give 99 vertices.
    for (int cap : {0, 2, 100, 101})
    {
        Make(16, 16, 16, 8, cap);
        field->Clear();
        field->AddBall(2.3f, 3.1f, 4.7f);
        field->AddBall(5.6f, 4.2f, 3.3f);
        field->Polygonise();
        EXPECT_EQ(cap / 3 * 3, field->GetVertexCount()) << "cap " << cap;
        const std::vector<PlainVertex> all = Plain(1 << 20);
        // Shows that the caps really cut the surface, and keeps the iterator range below within
        // the list.
        ASSERT_GT(all.size(), 200u);
        ExpectSameVertices(std::vector<PlainVertex>(all.begin(), all.begin() + cap / 3 * 3), Vertices());
    }
}

// A ball moved along x in steps of 1/24 cell: its kernel moves every second step by 1/12 cell, across cell
// borders too, so the surface's crossing of the ball's grid line moves by about 400/12 units per two steps.
TEST_F(MetaballFieldTest, BallMovedInSmallStepsMovesItsSurfaceEvenlyAcrossCellBorders)
{
    Make(24, 16, 16, 8, 25000);
    std::vector<double> crossing;
    for (int step = 0; step <= 72; ++step)
    {
        field->Clear();
        // The extra 0.01 keeps the start off the sub-cell borders, where float rounding could pick
        // either side. In twelfths of a cell, steps 0, 1 and 2 give 48.12, 48.62 and 49.12, so the
        // kernel moves at step 2.
        field->AddBall(4.0f + step / 24.0f + 0.01f, 4.5f, 4.5f);
        field->Polygonise();
        // The far crossing of the line y = z = 8 (the ball centre's row).
        double far = -1;
        // The row is a grid line, so vertices on it have y and z of exactly 3200 and can be
        // compared without a tolerance. The maximum picks the far crossing over the near one.
        for (const PlainVertex& v : Vertices())
            if (v.position[1] == 8 * 400 && v.position[2] == 8 * 400)
                far = std::max(far, static_cast<double>(v.position[0]));
        ASSERT_GT(far, 0) << "step " << step;
        crossing.push_back(far);
    }
    // Compares steps two apart, since a single step may not move the kernel at all. The expected
    // move is about 33.3 units, and 20 to 46.7 is accepted.
    for (size_t step = 2; step < crossing.size(); step += 2)
    {
        const double moved = crossing[step] - crossing[step - 2];
        EXPECT_GT(moved, 400.0 / 12 * 0.6) << "step " << step;
        EXPECT_LT(moved, 400.0 / 12 * 1.4) << "step " << step;
    }
    // 72 steps of 1/24 are 3 cells, or 1200 units; this catches small errors that would add up
    // within the per-step limits.
    EXPECT_NEAR(3 * 400.0, crossing.back() - crossing.front(), 30);
}

// The balls part culls front faces when it draws the surface: every triangle must run clockwise seen from
// outside, its winding normal pointing into the surface as the field's gradient does.
TEST_F(MetaballFieldTest, TrianglesRunClockwiseSeenFromOutside)
{
    // Three different sizes, so that mixed-up axes would show.
    Make(20, 17, 13, 6, 200000);
    std::mt19937 random(31);
    std::uniform_real_distribution<float> place(-1.0f, 14.0f);
    for (int frame = 0; frame < 4; ++frame)
    {
        field->Clear();
        for (int b = 0; b < 1 + frame * 5; ++b)
            field->AddBall(place(random), place(random), place(random) * 0.6f);
        field->Polygonise();
        const std::vector<PlainVertex> vertices = Vertices();
        ASSERT_GT(vertices.size(), 30u);
        int checked = 0;
        for (size_t t = 0; t + 2 < vertices.size(); t += 3)
        {
            double p[3][3], inward[3] = {0, 0, 0};
            for (int v = 0; v < 3; ++v)
                for (int k = 0; k < 3; ++k)
                {
                    p[v][k] = vertices[t + v].position[k];
                    // Summing the three vertex normals gives one direction for the triangle; its
                    // length does not matter, as it is divided out below.
                    inward[k] += vertices[t + v].normal[k];
                }
            const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
            const double winding[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                       u[0] * w[1] - u[1] * w[0]};
            // The cross product's length is twice the triangle's area, so the limit of 400 below
            // skips triangles under 200 square units.
            const double area =
                std::sqrt(winding[0] * winding[0] + winding[1] * winding[1] + winding[2] * winding[2]);
            const double length =
                std::sqrt(inward[0] * inward[0] + inward[1] * inward[1] + inward[2] * inward[2]);
            // Slivers that truncation to whole units flattened, and flat spots of the field, prove nothing.
            if (area < 400.0 || length == 0)
                continue;
            // The cosine of the angle between the two directions; above 0 means they agree to
            // within 90 degrees.
            const double along =
                (winding[0] * inward[0] + winding[1] * inward[1] + winding[2] * inward[2]) / (area * length);
            EXPECT_GT(along, 0.0) << "triangle " << t / 3 << " in frame " << frame;
            ++checked;
        }
        // More than about 80% of the triangles must have been checked, so the skips above cannot
        // hollow out the test.
        EXPECT_GT(checked, static_cast<int>(vertices.size() / 3 * 8 / 10)) << "frame " << frame;
    }
}

TEST_F(MetaballFieldTest, ManyBallsGiveExactlyThePlainPolygonisersVertices)
{
    struct Setup
    {
        int x, y, z, n, balls;
    };
    std::mt19937 random(107);
    for (const Setup& setup : {Setup{40, 40, 60, 8, 40}, Setup{10, 10, 10, 5, 20}, Setup{20, 17, 13, 6, 60}})
    {
        Make(setup.x, setup.y, setup.z, setup.n, 200000);
        // Drawn in x units and scaled to the other axes below. The range runs past the largest
        // start on both sides, so some balls are clamped and pile up at the borders.
        std::uniform_real_distribution<float> place(-2.0f, static_cast<float>(setup.x));
        // Several frames reuse one field, so anything Polygonise wrongly carried over from the
        // frame before would show as a difference.
        for (int frame = 0; frame < 3; ++frame)
        {
            field->Clear();
            for (int b = 0; b < setup.balls; ++b)
                field->AddBall(place(random), place(random) * setup.y / setup.x,
                               place(random) * setup.z / setup.x);
            field->Polygonise();
            // Two empty lists would compare equal and prove nothing.
            ASSERT_GT(field->GetVertexCount(), 0);
            ExpectSameVertices(Plain(200000), Vertices());
        }
    }
}
