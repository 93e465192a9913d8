// The copies' triangles grouped by plane: every triangle once, the runs from an eye holding every triangle
// that faces it and none turned clearly away, everything when the eye is near the copies or could look
// into a copy's hole, and the model order kept for a model whose hidden faces could show.
#include "demos/quelfor/FacingIndices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace
{

typedef FacingIndices::Vector Vector;

float Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A box of half size h around the origin, four vertices a face, counter-clockwise seen from outside (or
// from inside when inward), with the faces named in `faces` ("+x-x+y-y+z-z").
struct Model
{
    std::vector<Vector> positions;
    std::vector<int> triangles;
};

Model Box(const std::string& faces, float h = 13, bool inward = false)
{
    const std::array<std::array<Vector, 4>, 6> all = {{
        {{{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}}},
        {{{-h, h, -h}, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}}},
        {{{h, h, -h}, {-h, h, -h}, {-h, h, h}, {h, h, h}}},
        {{{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}},
        {{{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}},
        {{{-h, h, -h}, {h, h, -h}, {h, -h, -h}, {-h, -h, -h}}},
    }};
    const char* names[6] = {"+x", "-x", "+y", "-y", "+z", "-z"};
    Model model;
    for (int f = 0; f < 6; ++f)
    {
        if (faces.find(names[f]) == std::string::npos)
            continue;
        const int first = static_cast<int>(model.positions.size());
        for (const Vector& p : all[static_cast<size_t>(f)])
            model.positions.push_back(p);
        const int corners[6] = {0, 1, 2, 0, 2, 3};
        const int inwardCorners[6] = {0, 2, 1, 0, 3, 2};
        for (int k : inward ? inwardCorners : corners)
            model.triangles.push_back(first + k);
    }
    return model;
}

// Copies on a grid, jittered along z, like the cube wall.
std::vector<Vector> Grid(int columns, int rows)
{
    std::vector<Vector> offsets;
    unsigned r = 1;
    for (int layer = 0; layer <= 40; layer += 40)
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < columns; ++col)
            {
                r = r * 1337u + 162341u;
                const float jitter = ((r & 0xFFFF) / 65535.0f * 2 - 1) * 20;
                offsets.emplace_back(30.0f * col, 30.0f * row, layer + jitter);
            }
    return offsets;
}

typedef std::array<int, 3> Triangle;

// The triangles of all copies as the model order makes them.
std::multiset<Triangle> Expected(const Model& model, size_t copies)
{
    std::multiset<Triangle> all;
    const int v = static_cast<int>(model.positions.size());
    for (size_t c = 0; c < copies; ++c)
        for (size_t t = 0; t < model.triangles.size(); t += 3)
            all.insert({model.triangles[t] + v * static_cast<int>(c),
                        model.triangles[t + 1] + v * static_cast<int>(c),
                        model.triangles[t + 2] + v * static_cast<int>(c)});
    return all;
}

// The triangles of the runs from the eye; whole says whether they were all of the list.
std::multiset<Triangle> Drawn(const FacingIndices& facing, const Vector& eye, float clearance = 1,
                              bool* whole = nullptr)
{
    std::vector<FacingIndices::Run> runs;
    const bool culled = facing.GetRuns(eye, clearance, runs);
    if (whole)
        *whole = !culled;
    const std::vector<int>& indices = facing.GetIndices();
    std::multiset<Triangle> drawn;
    for (const FacingIndices::Run& run : runs)
    {
        EXPECT_EQ(0, run.start % 3);
        EXPECT_EQ(0, run.count % 3);
        EXPECT_LE(static_cast<size_t>(run.start + run.count), indices.size());
        for (int i = run.start; i < run.start + run.count; i += 3)
            drawn.insert({indices[static_cast<size_t>(i)], indices[static_cast<size_t>(i + 1)],
                          indices[static_cast<size_t>(i + 2)]});
    }
    return drawn;
}

// How far the eye is in front of the triangle's outward side (the model's winding, flipped for inward).
float InFront(const Model& model, const std::vector<Vector>& offsets, const Triangle& t, const Vector& eye,
              bool inward)
{
    const int v = static_cast<int>(model.positions.size());
    const Vector& o = offsets[static_cast<size_t>(t[0] / v)];
    const Vector a = model.positions[static_cast<size_t>(t[0] % v)] + o;
    const Vector b = model.positions[static_cast<size_t>(t[1] % v)] + o;
    const Vector c = model.positions[static_cast<size_t>(t[2] % v)] + o;
    Vector n = (b - a).Cross(c - a).GetNormalized();
    if (inward)
        n = n * -1.0f;
    return Dot(n, eye - a);
}

} // namespace

TEST(FacingIndicesTest, EveryTriangleOfEveryCopyIsListedOnce)
{
    const std::vector<Vector> offsets = Grid(7, 5);
    for (const char* faces : {"+x-x+y-y+z-z", "+x-x+y-y+z"})
    {
        const Model model = Box(faces);
        const FacingIndices facing(model.positions, model.triangles, offsets);
        EXPECT_TRUE(facing.IsGrouped()) << faces;
        EXPECT_EQ(static_cast<int>(model.triangles.size()) / 6, facing.GetPlaneCount()) << faces;
        std::multiset<Triangle> listed;
        const std::vector<int>& indices = facing.GetIndices();
        ASSERT_EQ(model.triangles.size() * offsets.size(), indices.size());
        for (size_t i = 0; i < indices.size(); i += 3)
            listed.insert({indices[i], indices[i + 1], indices[i + 2]});
        EXPECT_EQ(Expected(model, offsets.size()), listed) << faces;
    }
}

TEST(FacingIndicesTest, RunsHoldTheFacesTurnedTowardsTheEye)
{
    const std::vector<Vector> offsets = Grid(9, 6);
    struct Case
    {
        const char* faces;
        bool inward;
        Vector eye;
    };
    // Above the grid (the show's wall camera), off to each side, far below a closed box's copies, and a box
    // wound inwards (a room's walls) seen from outside.
    const Case cases[] = {
        {"+x-x+y-y+z", false, {120, 75, 2600}},   {"+x-x+y-y+z", false, {-400, 300, 900}},
        {"+x-x+y-y+z", false, {700, -500, 120}},  {"+x-x+y-y+z-z", false, {120, 75, 2600}},
        {"+x-x+y-y+z-z", false, {100, 80, -900}}, {"+x-x+y-y+z-z", false, {131, 33, 300}},
        {"+x-x+y-y+z-z", true, {-300, 500, 400}},
    };
    for (const Case& c : cases)
    {
        const Model model = Box(c.faces, 13, c.inward);
        const FacingIndices facing(model.positions, model.triangles, offsets);
        ASSERT_TRUE(facing.IsGrouped()) << c.faces;
        const std::multiset<Triangle> drawn = Drawn(facing, c.eye);
        int facingCount = 0;
        for (const Triangle& t : Expected(model, offsets.size()))
        {
            const float front = InFront(model, offsets, t, c.eye, c.inward);
            if (front > 1e-3f)
            {
                ++facingCount;
                EXPECT_EQ(1u, drawn.count(t))
                    << c.faces << " eye " << c.eye.x << " " << c.eye.y << " " << c.eye.z;
            }
            else if (front < -1.0f)
            {
                EXPECT_EQ(0u, drawn.count(t))
                    << c.faces << " eye " << c.eye.x << " " << c.eye.y << " " << c.eye.z;
            }
        }
        EXPECT_GT(facingCount, 0);
        EXPECT_LT(drawn.size(), Expected(model, offsets.size()).size());
    }
}

TEST(FacingIndicesTest, EverythingWhenHiddenFacesCouldShow)
{
    const std::vector<Vector> offsets = Grid(6, 4);
    const Model open = Box("+x-x+y-y+z");
    const FacingIndices facing(open.positions, open.triangles, offsets);
    const std::multiset<Triangle> all = Expected(open, offsets.size());
    // Below the highest copy's open bottom the eye can look into a cube; among the copies (or within the
    // near plane's reach of them) it can be inside one.
    struct Case
    {
        Vector eye;
        float clearance;
    };
    const Case cases[] = {{{80, 50, -200}, 1},
                          {{80, 50, 40}, 1},
                          {{80, 50, 95}, 40},
                          {{80, 50, 2000}, INFINITY},
                          {{NAN, 50, 2000}, 1}};
    for (const Case& c : cases)
    {
        bool whole = false;
        EXPECT_EQ(all, Drawn(facing, c.eye, c.clearance, &whole)) << c.eye.z;
        EXPECT_TRUE(whole) << c.eye.z;
    }
    // Just above every copy, with the same clearance, the hidden faces go.
    bool whole = true;
    EXPECT_LT(Drawn(facing, Vector(80, 50, 140), 40, &whole).size(), all.size());
    EXPECT_FALSE(whole);
}

TEST(FacingIndicesTest, ModelsThatCannotBeGroupedKeepTheModelOrder)
{
    const std::vector<Vector> offsets = Grid(3, 2);
    // Open on two sides (the hole is not flat), a single face (no volume), and an index out of range.
    Model broken = Box("+x-x+y-y+z-z");
    broken.triangles.back() = 99;
    const Model models[] = {Box("+x-x+y-y"), Box("+z"), broken};
    for (const Model& model : models)
    {
        const FacingIndices facing(model.positions, model.triangles, offsets);
        EXPECT_FALSE(facing.IsGrouped());
        std::vector<int> expected;
        for (size_t c = 0; c < offsets.size(); ++c)
            for (int k : model.triangles)
                expected.push_back(k + static_cast<int>(model.positions.size() * c));
        EXPECT_EQ(expected, facing.GetIndices());
        std::vector<FacingIndices::Run> runs;
        EXPECT_FALSE(facing.GetRuns(Vector(0, 0, 3000), 1, runs));
        ASSERT_EQ(1u, runs.size());
        EXPECT_EQ(0, runs[0].start);
        EXPECT_EQ(static_cast<int>(expected.size()), runs[0].count);
    }
}

TEST(FacingIndicesTest, NearestFacesComeFirst)
{
    // From above, the tops come before the sides, the upper layer's tops first.
    const std::vector<Vector> offsets = Grid(4, 4);
    const Model model = Box("+x-x+y-y+z");
    const FacingIndices facing(model.positions, model.triangles, offsets);
    std::vector<FacingIndices::Run> runs;
    EXPECT_TRUE(facing.GetRuns(Vector(-100, -100, 2600), 1, runs));
    ASSERT_EQ(3u, runs.size());
    const std::vector<int>& indices = facing.GetIndices();
    const int v = static_cast<int>(model.positions.size());
    std::vector<float> heights;
    for (int i = runs[0].start; i < runs[0].start + runs[0].count; i += 6)
        heights.push_back(offsets[static_cast<size_t>(indices[static_cast<size_t>(i)] / v)].z);
    EXPECT_EQ(offsets.size(), heights.size());
    EXPECT_TRUE(std::is_sorted(heights.rbegin(), heights.rend()));
}
