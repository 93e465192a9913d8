// The corridor of key 3: its geometry and its two lamps as COLLADA (corridor/corridor.dae), and the atlas
// that its program reads every surface from (corridor/gra.png) with the atlas's normal map
// (corridor/lamp-nm.jpg).
#include "tools/quelfor-scenes/Meshes.h"

#include "tools/quelfor-pictures/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace QuelforScenes
{

namespace
{

const float Pi = 3.14159265f;

// The geometry's long arrays: five significant digits, no trailing zeros.
std::string Short(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.5g", static_cast<double>(v));
    return text;
}

// A value in [0, 1) for a texel (or any pair of integers) and a seed.
float Hash(int x, int y, unsigned seed)
{
    unsigned h =
        static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffff) / 16777216.0f;
}

// Smooth noise in [0, 1): the hashes of the corners of a grid of cells of the size, blended across each cell.
float Smooth(int s, int t, int size, unsigned seed)
{
    const float x = static_cast<float>(s) / static_cast<float>(size),
                y = static_cast<float>(t) / static_cast<float>(size);
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    auto fade = [](float f) { return f * f * (3 - 2 * f); };
    const float fx = fade(x - static_cast<float>(ix)), fy = fade(y - static_cast<float>(iy));
    const float top = Hash(ix, iy, seed) + (Hash(ix + 1, iy, seed) - Hash(ix, iy, seed)) * fx;
    const float bottom = Hash(ix, iy + 1, seed) + (Hash(ix + 1, iy + 1, seed) - Hash(ix, iy + 1, seed)) * fx;
    return top + (bottom - top) * fy;
}

// ---- The atlas ----

// The atlas is a stack of bands, each a strip across its whole width that repeats along u: a surface along
// the corridor takes one band and runs its u on, the sampler wrapping it, so that a wall, a row of the floor
// or a pipe is a few long faces. One period of a band, the atlas's width, is kPeriod units along the
// corridor: four panels or plates of 3 units, 128 texels each.
const int kAtlasWidth = 512, kAtlasHeight = 1024;
const float kPeriod = 12;

struct Band
{
    int y, h;
    // Units across the band (its v), where that matters.
    float units;
};

const Band kWall = {0, 384, 9};       // a whole wall: riveted panels and vents, the guide stripe, kick plates
const Band kCeiling = {384, 128, 3};  // a row of perforated ceiling panels
const Band kPlate = {512, 96, 2.25f}; // a row of tread plates
const Band kGrating = {608, 128, 3};  // the grating down the floor's middle
const Band kPaint = {736, 64, 1.5f};  // the ribs' painted steel, u along a face's length
const Band kHazard = {800, 64, 1.5f}; // warning stripes at the foot of the posts
const Band kPipe = {864, 32, 0};      // round a pipe; one period is a rib spacing, a flange at each end
const Band kCable = {896, 16, 0};     // round a cable
const Band kFixture = {912, 64, 0};   // a fixture's diffuser: one period along its length

// What a band shows at a texel: its colour and its height (1 the face, 0 the bottom of a groove).
struct Texel
{
    QuelforPictures::Colour colour;
    float height;
};

QuelforPictures::Colour Times(QuelforPictures::Colour c, float f)
{
    return {c.r * f, c.g * f, c.b * f};
}

// Distance in texels from the nearest edge of a w x h cell.
int Edge(int w, int h, int s, int t)
{
    return std::min(std::min(s, w - 1 - s), std::min(t, h - 1 - t));
}

// The groove along a panel's edges, where two panels meet: a bevel down into a dark seam of three texels on
// each side of the edge.
bool Grooved(int edge, Texel* texel)
{
    if (edge > 4)
        return false;
    const float bevel[5] = {0.0f, 0.0f, 0.2f, 0.6f, 0.9f};
    texel->height = bevel[edge];
    if (edge <= 2)
        texel->colour = {0.08f, 0.08f, 0.085f};
    return true;
}

// Brushed steel: streaks along the rows.
float Brushed(int s, int t, unsigned seed)
{
    return 0.9f + 0.1f * Hash(s / 5, t, seed);
}

// A riveted panel of 128 x 128 texels (s, t within it).
Texel Panel(int s, int t, unsigned seed)
{
    const int size = 128;
    Texel texel = {Times({0.52f, 0.54f, 0.57f}, Brushed(s, t, seed)), 1.0f};
    // Darker towards its foot, where the dirt settles.
    const float foot = static_cast<float>(t) / static_cast<float>(size);
    texel.colour = Times(texel.colour, 1.0f - 0.12f * foot * foot * foot);
    const int e = Edge(size, size, s, t);
    // A stamped inner frame and a rivet near each corner.
    if (e == 11 || e == 12)
    {
        texel.height = 0.8f;
        texel.colour = Times(texel.colour, 0.85f);
    }
    for (int cx : {7, size - 8})
        for (int cy : {7, size - 8})
        {
            const int d2 = (s - cx) * (s - cx) + (t - cy) * (t - cy);
            if (d2 < 7)
            {
                texel.height = 1.4f - 0.06f * static_cast<float>(d2);
                texel.colour = {0.78f, 0.78f, 0.8f};
            }
        }
    Grooved(e, &texel);
    return texel;
}

Texel Vent(int s, int t)
{
    Texel texel = Panel(s, t, 2);
    const int left = 22, right = 105, top = 30, bottom = 97;
    if (s < left - 3 || s > right + 3 || t < top - 3 || t > bottom + 3)
        return texel;
    if (s < left || s > right || t < top || t > bottom)
        return {{0.5f, 0.51f, 0.53f}, 1.15f};
    // Louvres: a slot, the lip of the blade below it, the blade.
    const int row = (t - top) % 10;
    if (row < 5)
        return {{0.03f, 0.03f, 0.035f}, 0.2f};
    if (row == 5)
        return {{0.72f, 0.73f, 0.75f}, 1.2f};
    return {{0.5f, 0.51f, 0.53f}, 1.0f - 0.05f * static_cast<float>(row - 5)};
}

Texel Stripe(int s, int t)
{
    Texel texel = Panel(s, t, 11);
    if (Edge(128, 128, s, t) > 4 && t >= 52 && t < 76)
    {
        const bool line = t == 55 || t == 72;
        texel.colour =
            line ? QuelforPictures::Colour{0.9f, 0.9f, 0.85f} : QuelforPictures::Colour{0.85f, 0.38f, 0.1f};
        if (Smooth(s, t, 3, 12) > 0.82f)
            texel.colour = {0.45f, 0.45f, 0.46f};
    }
    return texel;
}

Texel Kick(int s, int t)
{
    Texel texel = {Times({0.42f, 0.43f, 0.45f}, Brushed(s, t, 3)), 1.0f};
    if (t % 12 < 3)
    {
        texel.height = 1.2f;
        texel.colour = Times(texel.colour, 1.18f);
    }
    // Scuffs near the floor.
    if (t > 92 && Hash(s / 7, t / 3, 4) > 0.82f)
        texel.colour = Times(texel.colour, 0.6f);
    Grooved(Edge(128, 128, s, t), &texel);
    return texel;
}

// The wall from its top (t = 0, under the ceiling) to the floor: riveted panels with a vent in every fourth,
// the panels of the guide stripe, kick plates; each panel a shade of its own.
Texel WallTexel(int s, int t)
{
    const int column = s / 128, row = t / 128;
    const int cs = s % 128, ct = t % 128;
    Texel texel = row == 0   ? (column == 1 ? Vent(cs, ct) : Panel(cs, ct, 1 + static_cast<unsigned>(column)))
                  : row == 1 ? Stripe(cs, ct)
                             : Kick(cs, ct);
    texel.colour = Times(texel.colour, 0.92f + 0.1f * Hash(column, row, 20));
    return texel;
}

Texel CeilingTexel(int s, int t)
{
    const int cs = s % 128;
    Texel texel = {Times({0.56f, 0.57f, 0.58f}, 0.95f + 0.05f * Hash(s, t, 5)), 1.0f};
    const int hx = (cs + 4) % 8 - 4, hy = (t + 4) % 8 - 4;
    if (Edge(128, 128, cs, t) > 7 && hx * hx + hy * hy < 3)
        texel = {{0.06f, 0.06f, 0.065f}, 0.4f};
    Grooved(Edge(128, 128, cs, t), &texel);
    texel.colour = Times(texel.colour, 0.94f + 0.08f * Hash(s / 128, 0, 22));
    return texel;
}

Texel PlateTexel(int s, int t)
{
    const int cs = s % 128;
    Texel texel = {Times({0.5f, 0.51f, 0.53f}, 0.9f + 0.1f * Hash(s / 3, t / 3, 6)), 1.0f};
    // Tread: lugs on the diagonals of 12-texel cells, alternating in direction.
    const int lx = cs % 12 - 6, ly = t % 12 - 6;
    const bool turned = (cs / 12 + t / 12) % 2 == 1;
    const int along = turned ? lx + ly : lx - ly, across = turned ? lx - ly : lx + ly;
    if (std::abs(along) < 2 && std::abs(across) < 8)
    {
        texel.height = 1.3f;
        texel.colour = {0.68f, 0.69f, 0.7f};
    }
    Grooved(Edge(128, 96, cs, t), &texel);
    texel.colour = Times(texel.colour, 0.9f + 0.1f * Hash(s / 128, 0, 23));
    return texel;
}

Texel GratingTexel(int s, int t)
{
    const int cs = s % 128;
    const int e = Edge(128, 128, cs, t);
    Texel texel = {{0.45f, 0.46f, 0.47f}, 1.0f};
    if (Grooved(e, &texel) || e <= 7)
        return texel;
    // Bars along the corridor over the dark below, and the rods they rest on.
    if ((t - 8) % 8 < 5)
        return {Times({0.52f, 0.53f, 0.55f}, Brushed(s, t, 7)), 1.0f};
    if (cs % 32 >= 15 && cs % 32 <= 17)
        return {{0.3f, 0.3f, 0.31f}, 0.5f};
    return {{0.05f, 0.05f, 0.055f}, 0.0f};
}

Texel PaintTexel(int s, int t)
{
    // Light paint, which the vertex colour tints, mottled; worn through to darker steel here and there, most
    // near a face's long edges.
    Texel texel = {Times({0.85f, 0.85f, 0.85f}, 0.93f + 0.07f * Smooth(s, t, 6, 8)), 1.0f};
    const int e = std::min(t, kPaint.h - 1 - t);
    const float wear = Smooth(s, t, 5, 9) + 0.25f * std::max(0.0f, 1.0f - static_cast<float>(e) / 10.0f);
    if (wear > 0.9f)
        texel = {{0.42f, 0.4f, 0.38f}, 0.9f};
    if (e < 3)
        texel.height = 0.4f + 0.2f * static_cast<float>(e);
    return texel;
}

Texel HazardTexel(int s, int t)
{
    const bool yellow = ((s + t) / 16) % 2 == 0;
    Texel texel = {yellow ? QuelforPictures::Colour{0.9f, 0.68f, 0.1f}
                          : QuelforPictures::Colour{0.07f, 0.07f, 0.07f},
                   1.0f};
    if (Smooth(s, t, 4, 10) > 0.8f)
        texel.colour = {0.35f, 0.33f, 0.3f};
    const int e = std::min(t, kHazard.h - 1 - t);
    if (e < 3)
        texel.height = 0.4f + 0.2f * static_cast<float>(e);
    return texel;
}

Texel PipeTexel(int s, int t)
{
    // A flange where one period meets the next, at each rib.
    if (s < 8 || s >= kAtlasWidth - 8)
        return {{0.55f, 0.55f, 0.56f}, 1.3f};
    return {Times({0.78f, 0.78f, 0.78f}, 0.92f + 0.08f * Hash(s / 16, t, 13)), 1.0f};
}

Texel CableTexel(int s, int t)
{
    return {Times({0.8f, 0.8f, 0.8f}, 0.9f + 0.1f * Hash(s / 24, t, 14)), 1.0f};
}

Texel FixtureTexel(int s, int t)
{
    if (s < 10 || s >= kAtlasWidth - 10 || Edge(kAtlasWidth, kFixture.h, s, t) < 5)
        return {{0.25f, 0.25f, 0.26f}, 1.1f};
    if (s % 32 < 3)
        return {{0.3f, 0.3f, 0.3f}, 1.1f};
    return {{0.95f, 0.94f, 0.9f}, 1.0f};
}

struct AtlasPictures
{
    QuelforPictures::Picture colour, normals;
};

AtlasPictures Atlas()
{
    struct Painter
    {
        Band band;
        Texel (*texel)(int, int);
    };
    const Painter painters[] = {{kWall, WallTexel},       {kCeiling, CeilingTexel}, {kPlate, PlateTexel},
                                {kGrating, GratingTexel}, {kPaint, PaintTexel},     {kHazard, HazardTexel},
                                {kPipe, PipeTexel},       {kCable, CableTexel},     {kFixture, FixtureTexel}};
    AtlasPictures atlas;
    for (QuelforPictures::Picture* p : {&atlas.colour, &atlas.normals})
    {
        p->width = kAtlasWidth;
        p->height = kAtlasHeight;
    }
    atlas.colour.pixels.assign(static_cast<size_t>(kAtlasWidth) * kAtlasHeight, {0.5f, 0.5f, 0.5f});
    atlas.normals.pixels.assign(static_cast<size_t>(kAtlasWidth) * kAtlasHeight, {0.5f, 0.5f, 1.0f});
    std::vector<float> height;
    for (const Painter& painter : painters)
    {
        const Band& b = painter.band;
        height.assign(static_cast<size_t>(kAtlasWidth) * b.h, 1.0f);
        for (int t = 0; t < b.h; ++t)
            for (int s = 0; s < kAtlasWidth; ++s)
            {
                const Texel texel = painter.texel(s, t);
                atlas.colour.At(s, b.y + t) = texel.colour;
                height[static_cast<size_t>(t) * kAtlasWidth + s] = texel.height;
            }
        // The normal leans down each slope of the height: x along u, y along the rows. The band repeats
        // along u; across it, its edges keep to its own texels.
        auto h = [&](int s, int t)
        {
            s = (s + kAtlasWidth) % kAtlasWidth;
            t = std::min(std::max(t, 0), b.h - 1);
            return height[static_cast<size_t>(t) * kAtlasWidth + s];
        };
        const float strength = 1.5f;
        for (int t = 0; t < b.h; ++t)
            for (int s = 0; s < kAtlasWidth; ++s)
            {
                const float nx = -(h(s + 1, t) - h(s - 1, t)) * strength;
                const float ny = -(h(s, t + 1) - h(s, t - 1)) * strength;
                const Vec3 n = Normalised({nx, ny, 1});
                atlas.normals.At(s, b.y + t) = {n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f};
            }
    }
    return atlas;
}

// ---- The geometry ----

// The corridor's vertices: position, normal, tangent (the direction of the atlas's u), the atlas coordinate
// and a colour whose alpha is the glow; one index list of triangles.
class Builder
{
public:
    // A rectangle on a band: its top left at corner, its length along right with u from u0 to u1 (in
    // periods of the band, wrapping), its width along down across the part v0 to v1 of the band. It faces
    // cross(down, right).
    void Rect(Vec3 corner, Vec3 right, Vec3 down, const Band& band, Colour c, float u0, float u1,
              float v0 = 0, float v1 = 1)
    {
        const Vec3 n = Normalised(Cross(down, right)), t = Normalised(right);
        const uint32_t i = Vertex(corner, n, t, u0, V(band, v0), c);
        Vertex(Add(corner, right), n, t, u1, V(band, v0), c);
        Vertex(Add(Add(corner, right), down), n, t, u1, V(band, v1), c);
        Vertex(Add(corner, down), n, t, u0, V(band, v1), c);
        indices.insert(indices.end(), {i + 3, i + 2, i + 1, i + 3, i + 1, i});
    }

    // A face of the normal n spanned by the edges a and b from its corner: u runs along the longer edge at a
    // band's period of kPeriod units, v across the shorter one, over as much of the band as it is wide.
    void Face(Vec3 corner, Vec3 a, Vec3 b, Vec3 n, const Band& band, Colour c)
    {
        Vec3 along = a, across = b;
        if (Length(b) > Length(a))
            std::swap(along, across);
        const Vec3 facing = Cross(across, along);
        if (facing.x * n.x + facing.y * n.y + facing.z * n.z < 0)
        {
            corner = Add(corner, across);
            across = Scaled(across, -1);
        }
        Rect(corner, along, across, band, c, 0, Length(along) / kPeriod, 0,
             std::min(1.0f, Length(across) / band.units));
    }

    // The faces of an axis-aligned box that the Mesh::BoxFace bits name, outward.
    void Box(Vec3 centre, Vec3 size, const Band& band, Colour c, int faces)
    {
        const Vec3 low = {centre.x - size.x / 2, centre.y - size.y / 2, centre.z - size.z / 2};
        const Vec3 high = {centre.x + size.x / 2, centre.y + size.y / 2, centre.z + size.z / 2};
        const Vec3 dx = {size.x, 0, 0}, dy = {0, size.y, 0}, dz = {0, 0, size.z};
        if (faces & Mesh::PlusX)
            Face({high.x, low.y, low.z}, dy, dz, {1, 0, 0}, band, c);
        if (faces & Mesh::MinusX)
            Face(low, dy, dz, {-1, 0, 0}, band, c);
        if (faces & Mesh::PlusY)
            Face({low.x, high.y, low.z}, dx, dz, {0, 1, 0}, band, c);
        if (faces & Mesh::MinusY)
            Face(low, dx, dz, {0, -1, 0}, band, c);
        if (faces & Mesh::PlusZ)
            Face({low.x, low.y, high.z}, dx, dy, {0, 0, 1}, band, c);
        if (faces & Mesh::MinusZ)
            Face(low, dx, dy, {0, 0, -1}, band, c);
    }

    // A tube of the radius through the points, smooth round its sides, open at its ends, a ring of vertices
    // at each point shared by the pieces on either side: u at each point as given, v once round it.
    void Tube(const std::vector<Vec3>& points, const std::vector<float>& u, float radius, int sides,
              const Band& band, Colour c)
    {
        const uint32_t first = static_cast<uint32_t>(positions.size() / 3);
        const uint32_t ring = static_cast<uint32_t>(sides + 1);
        for (size_t k = 0; k < points.size(); ++k)
        {
            const Vec3 before = points[k > 0 ? k - 1 : k], after = points[k + 1 < points.size() ? k + 1 : k];
            const Vec3 along = Normalised(Sub(after, before));
            const Vec3 e1 =
                Normalised(Cross(along, std::fabs(along.z) < 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0}));
            const Vec3 e2 = Cross(along, e1);
            for (int j = 0; j <= sides; ++j)
            {
                const float angle = 2 * Pi * static_cast<float>(j) / static_cast<float>(sides);
                const Vec3 n = Add(Scaled(e1, std::cos(angle)), Scaled(e2, std::sin(angle)));
                Vertex(Add(points[k], Scaled(n, radius)), n, along, u[k],
                       V(band, static_cast<float>(j) / static_cast<float>(sides)), c);
            }
        }
        for (uint32_t k = 0; k + 1 < static_cast<uint32_t>(points.size()); ++k)
            for (uint32_t j = 0; j < static_cast<uint32_t>(sides); ++j)
            {
                const uint32_t i = first + k * ring + j;
                // Corners: i at this point, i + ring at the next, i + 1 a step round.
                indices.insert(indices.end(), {i + 1, i + ring + 1, i + ring, i + 1, i + ring, i});
            }
    }

    int VertexCount() const { return static_cast<int>(positions.size() / 3); }

    // The geometry as a COLLADA geometry element of the id, every input on the one index of a vertex.
    std::string Geometry(const std::string& id) const
    {
        const int count = VertexCount();
        auto source = [&](const std::string& name, const std::vector<float>& floats, int stride)
        {
            std::string text;
            text.reserve(floats.size() * 7);
            for (float f : floats)
                text += Short(f) + " ";
            return "<source id=\"" + id + "-" + name + "\"><float_array id=\"" + id + "-" + name +
                   "-array\" count=\"" + std::to_string(floats.size()) + "\">" + text +
                   "</float_array><technique_common><accessor source=\"#" + id + "-" + name +
                   "-array\" count=\"" + std::to_string(count) + "\" stride=\"" + std::to_string(stride) +
                   "\"/></technique_common></source>\n";
        };
        std::string p;
        p.reserve(indices.size() * 6);
        for (uint32_t index : indices)
            p += std::to_string(index) + " ";
        auto input = [&](const char* semantic, const std::string& name)
        { return std::string("<input semantic=\"") + semantic + "\" source=\"#" + id + "-" + name + "\"/>"; };
        return "<geometry id=\"" + id + "\" name=\"" + id + "\"><mesh>\n" +
               source("positions", positions, 3) + source("normals", normals, 3) +
               source("tangents", tangents, 3) + source("uvs", uvs, 2) + source("colours", colours, 4) +
               "<vertices id=\"" + id + "-vertices\">" + input("POSITION", "positions") +
               input("NORMAL", "normals") + input("TEXTANGENT", "tangents") + input("TEXCOORD", "uvs") +
               input("COLOR", "colours") + "</vertices>\n<triangles count=\"" +
               std::to_string(indices.size() / 3) + "\"><input semantic=\"VERTEX\" source=\"#" + id +
               "-vertices\" offset=\"0\"/><p>" + p + "</p></triangles>\n</mesh></geometry>\n";
    }

private:
    static float Length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

    // The atlas's v of a fraction across a band, from the middle of its first row to the middle of its last,
    // so that filtering at the band's edge reads only its own rows. The picture loaders put a file's first
    // row at v = 1: v runs up the atlas.
    static float V(const Band& band, float f)
    {
        return 1.0f - (static_cast<float>(band.y) + 0.5f + f * static_cast<float>(band.h - 1)) / kAtlasHeight;
    }

    uint32_t Vertex(Vec3 p, Vec3 n, Vec3 t, float u, float v, Colour c)
    {
        const uint32_t index = static_cast<uint32_t>(positions.size() / 3);
        positions.insert(positions.end(), {p.x, p.y, p.z});
        normals.insert(normals.end(), {n.x, n.y, n.z});
        tangents.insert(tangents.end(), {t.x, t.y, t.z});
        uvs.insert(uvs.end(), {u, v});
        colours.insert(colours.end(), {c.r, c.g, c.b, c.glow});
        return index;
    }

    std::vector<float> positions, normals, tangents, uvs, colours;
    std::vector<uint32_t> indices;
};

// The things standing in the corridor: ribs, the fixtures between them, pipes along the +y wall and cables
// sagging from rib to rib along the -y wall. They come first in the index list, so that the walls' pixels
// behind them fail the depth test before they are shaded.
void Fittings(Builder& b)
{
    const float half = CorridorWidth / 2, top = CorridorHeight;
    // The posts reach up to the beam's underside, so that no face of one lies on a face of the other.
    const float post = CorridorPostDepth, rib = CorridorRibWidth, foot = 1.5f, beam = top - 0.8f;
    const Colour paint = {0.82f, 0.6f, 0.24f, 0}, white = {1, 1, 1, 0};
    const int across = Mesh::PlusX | Mesh::MinusX;
    for (float x = CorridorFirstRib; x < CorridorLength; x += CorridorRibSpacing)
    {
        for (float side : {-1.0f, 1.0f})
        {
            const float y = side * (half - post / 2);
            const int inner = side < 0 ? Mesh::PlusY : Mesh::MinusY;
            b.Box({x, y, foot / 2}, {rib, post, foot}, kHazard, white, across | inner);
            b.Box({x, y, (foot + beam) / 2}, {rib, post, beam - foot}, kPaint, paint, across | inner);
        }
        b.Box({x, 0, (beam + top) / 2}, {rib, CorridorWidth, top - beam}, kPaint, paint,
              across | Mesh::MinusZ);
    }
    // A fixture under the ceiling halfway between each two ribs: a housing and its glowing diffuser.
    const Colour housing = {0.32f, 0.32f, 0.34f, 0}, diffuser = {1.0f, 0.95f, 0.86f, 1};
    for (float x = CorridorFirstRib + CorridorRibSpacing / 2; x < CorridorLength - CorridorFirstRib;
         x += CorridorRibSpacing)
    {
        b.Box({x, 0, top - 0.15f}, {4, 0.9f, 0.3f}, kPaint, housing, across | Mesh::PlusY | Mesh::MinusY);
        b.Rect({x - 2, -0.45f, top - 0.3f}, {4, 0, 0}, {0, 0.9f, 0}, kFixture, diffuser, 0, 1);
    }
    // Where the pipes are held and the cables hang: the ribs, and the ends.
    std::vector<float> stops = {0};
    for (float x = CorridorFirstRib; x < CorridorLength; x += CorridorRibSpacing)
        stops.push_back(x);
    stops.push_back(CorridorLength);
    // Two pipes, a period of their band from rib to rib, so that a flange sits at each.
    struct Pipe
    {
        float y, z, radius;
        int sides;
        Colour colour;
    };
    const Pipe pipes[] = {{half - 1.1f, 7.3f, 0.25f, 10, {0.62f, 0.24f, 0.16f, 0}},
                          {half - 1.05f, 7.85f, 0.17f, 8, {0.75f, 0.77f, 0.8f, 0}}};
    for (const Pipe& pipe : pipes)
    {
        std::vector<Vec3> points;
        std::vector<float> u;
        for (float x : stops)
        {
            points.push_back({x, pipe.y, pipe.z});
            u.push_back((x - CorridorFirstRib) / CorridorRibSpacing);
        }
        b.Tube(points, u, pipe.radius, pipe.sides, kPipe, pipe.colour);
    }
    // Three cables hung from post to post, each sagging a little more than the one above it.
    struct Cable
    {
        float y, z, sag, radius;
        Colour colour;
    };
    const Cable cables[] = {{-half + 0.95f, 7.9f, 0.35f, 0.06f, {0.07f, 0.07f, 0.07f, 0}},
                            {-half + 1.1f, 7.75f, 0.45f, 0.07f, {0.4f, 0.09f, 0.07f, 0}},
                            {-half + 1.25f, 7.6f, 0.55f, 0.05f, {0.12f, 0.17f, 0.3f, 0}}};
    const int pieces = 4;
    for (const Cable& cable : cables)
    {
        std::vector<Vec3> points;
        std::vector<float> u;
        for (size_t k = 0; k + 1 < stops.size(); ++k)
            for (int i = k == 0 ? 0 : 1; i <= pieces; ++i)
            {
                const float f = static_cast<float>(i) / pieces;
                const float x = stops[k] + (stops[k + 1] - stops[k]) * f;
                points.push_back({x, cable.y, cable.z - cable.sag * 4 * f * (1 - f)});
                u.push_back(x / kPeriod);
            }
        b.Tube(points, u, cable.radius, 3, kCable, cable.colour);
    }
}

// The walls, the ceiling, the floor and both ends: each a few long faces, their bands repeating along them.
void Shell(Builder& b)
{
    const float half = CorridorWidth / 2, top = CorridorHeight, length = CorridorLength;
    const Colour plain = {1, 1, 1, 0};
    const float periods = length / kPeriod;
    b.Rect({length, -half, top}, {-length, 0, 0}, {0, 0, -top}, kWall, plain, 0, periods);
    b.Rect({0, half, top}, {length, 0, 0}, {0, 0, -top}, kWall, plain, 0, periods);
    for (int j = 0; j < 4; ++j)
        b.Rect({0, -half + static_cast<float>(j) * 3, top}, {length, 0, 0}, {0, 3, 0}, kCeiling, plain, 0,
               periods);
    // The floor: two rows of tread plates on each side of the grating, their seams every CorridorPlate.
    const float rows[5][2] = {{half, half - 2.25f},
                              {half - 2.25f, 1.5f},
                              {1.5f, -1.5f},
                              {-1.5f, -half + 2.25f},
                              {-half + 2.25f, -half}};
    for (int k = 0; k < 5; ++k)
        b.Rect({0, rows[k][0], 0}, {length, 0, 0}, {0, rows[k][1] - rows[k][0], 0},
               k == 2 ? kGrating : kPlate, plain, 0, periods);
    // The ends: a period of the wall each.
    b.Rect({0, -half, top}, {0, CorridorWidth, 0}, {0, 0, -top}, kWall, plain, 0, CorridorWidth / kPeriod);
    b.Rect({length, half, top}, {0, -CorridorWidth, 0}, {0, 0, -top}, kWall, plain, 0,
           CorridorWidth / kPeriod);
}

// ---- The lamps ----

// The lamps circle their middle once every eight bars (at 140 beats a minute) while it travels down the
// corridor ahead of the camera; they flare on alternate beats.
const float kBeat = 60.0f / 140.0f;
const float kOrbit = 32 * kBeat;
// The paths end with the corridor's section (34.3 s) and a little more; later times hold.
const float kLampPathEnd = 36.0f;

Vec3 LampOnOrbit(float time, float side)
{
    const float t = std::min(std::max(time, 0.0f), kLampPathEnd);
    const float a = 2 * Pi * t / kOrbit;
    return {22 + CorridorSpeed * t - side * 14 * std::cos(a), side * 3 * std::sin(a),
            6 + side * 0.8f * std::sin(2 * a)};
}

// The brightness of a lamp that flares on beats offset, offset + 2, ...: 1.7 on the beat, back to 1 half a
// beat later, rising again over the last tenth of a beat before the next.
float Flare(float time, int offset)
{
    const float t = std::min(std::max(time, 0.0f), kLampPathEnd);
    const float p = std::fmod(t / kBeat + 2 - static_cast<float>(offset), 2.0f);
    if (p < 0.5f)
        return 1.7f - 0.7f * p / 0.5f;
    if (p < 1.9f)
        return 1.0f;
    return 1.0f + 0.7f * (p - 1.9f) / 0.1f;
}

// The times where a flaring lamp's brightness turns: where its keys go, so that the keys' straight lines
// are the flare itself.
std::vector<float> FlareKnots(int offset)
{
    std::vector<float> knots = {0.0f};
    // From the cycle before the first, whose rise ends on the first beat.
    for (int k = -1;; ++k)
    {
        const float start = (2.0f * static_cast<float>(k) + static_cast<float>(offset)) * kBeat;
        if (start > kLampPathEnd)
            break;
        for (float f : {0.0f, 0.5f, 1.9f})
        {
            const float t = start + f * kBeat;
            if (t > 0 && t <= kLampPathEnd)
                knots.push_back(t);
        }
    }
    std::sort(knots.begin(), knots.end());
    return knots;
}

const Vec3 kWarm = {1.6f, 0.85f, 0.4f}, kCold = {0.35f, 0.6f, 1.5f};

// One COLLADA animation: three floats at each time, linear in between, driving target.
std::string Animation(const std::string& id, const std::vector<float>& times, const std::vector<Vec3>& values,
                      const std::string& target)
{
    const int keys = static_cast<int>(times.size());
    std::string in, out, interpolation;
    for (int k = 0; k < keys; ++k)
    {
        in += Number(times[static_cast<size_t>(k)]) + " ";
        const Vec3& v = values[static_cast<size_t>(k)];
        out += Number(v.x) + " " + Number(v.y) + " " + Number(v.z) + " ";
        interpolation += "LINEAR ";
    }
    auto source = [keys](const std::string& name, const std::string& floats, int stride)
    {
        return "<source id=\"" + name + "\"><float_array id=\"" + name + "-array\" count=\"" +
               std::to_string(keys * stride) + "\">" + floats +
               "</float_array><technique_common><accessor source=\"#" + name + "-array\" count=\"" +
               std::to_string(keys) + "\" stride=\"" + std::to_string(stride) +
               "\"/></technique_common></source>\n";
    };
    return "<animation id=\"" + id + "\">\n" + source(id + "-times", in, 1) + source(id + "-values", out, 3) +
           "<source id=\"" + id + "-interpolation\"><Name_array id=\"" + id +
           "-interpolation-array\" count=\"" + std::to_string(keys) + "\">" + interpolation +
           "</Name_array><technique_common><accessor count=\"" + std::to_string(keys) +
           "\" stride=\"1\"/></technique_common></source>\n"
           "<sampler id=\"" +
           id + "-sampler\"><input semantic=\"INPUT\" source=\"#" + id +
           "-times\"/><input semantic=\"OUTPUT\" source=\"#" + id +
           "-values\"/><input semantic=\"INTERPOLATION\" source=\"#" + id +
           "-interpolation\"/></sampler>\n"
           "<channel source=\"#" +
           id + "-sampler\" target=\"" + target + "\"/></animation>\n";
}

} // namespace

Vec3 CorridorWarmLamp(float time)
{
    return LampOnOrbit(time, 1);
}

Vec3 CorridorColdLamp(float time)
{
    return LampOnOrbit(time, -1);
}

Vec3 CorridorWarmColour(float time)
{
    return Scaled(kWarm, Flare(time, 0));
}

Vec3 CorridorColdColour(float time)
{
    return Scaled(kCold, Flare(time, 1));
}

std::string CorridorCollada()
{
    Builder b;
    Fittings(b);
    Shell(b);
    // The paths: a key every quarter second (the straight lines between stay within a few hundredths of
    // the orbit); the flares: a key where each turns.
    std::vector<float> pathTimes;
    std::vector<Vec3> warmPath, coldPath;
    for (int k = 0; k * 0.25f <= kLampPathEnd; ++k)
    {
        const float t = static_cast<float>(k) * 0.25f;
        pathTimes.push_back(t);
        warmPath.push_back(CorridorWarmLamp(t));
        coldPath.push_back(CorridorColdLamp(t));
    }
    const std::vector<float> warmKnots = FlareKnots(0), coldKnots = FlareKnots(1);
    std::vector<Vec3> warmColours, coldColours;
    for (float t : warmKnots)
        warmColours.push_back(CorridorWarmColour(t));
    for (float t : coldKnots)
        coldColours.push_back(CorridorColdColour(t));
    const Vec3 warmStart = CorridorWarmLamp(0), coldStart = CorridorColdLamp(0);
    auto colour = [](Vec3 c)
    { return "<color sid=\"colour\">" + Number(c.x) + " " + Number(c.y) + " " + Number(c.z) + "</color>"; };
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
           "<library_animations>\n" +
           Animation("warm-walk", pathTimes, warmPath, "warm/t") +
           Animation("cold-walk", pathTimes, coldPath, "cold/t") +
           Animation("warm-flare", warmKnots, warmColours, "warm-light/colour") +
           Animation("cold-flare", coldKnots, coldColours, "cold-light/colour") +
           "</library_animations>\n"
           "<library_lights><light id=\"warm-light\"><technique_common><point>" +
           colour(CorridorWarmColour(0)) +
           "</point></technique_common></light><light id=\"cold-light\"><technique_common><point>" +
           colour(CorridorColdColour(0)) +
           "</point></technique_common></light></library_lights>\n"
           "<library_geometries>" +
           b.Geometry("corridor") +
           "</library_geometries>\n"
           "<library_visual_scenes><visual_scene id=\"scene\" name=\"corridor\">\n"
           "<node id=\"warm\"><translate sid=\"t\">" +
           Number(warmStart.x) + " " + Number(warmStart.y) + " " + Number(warmStart.z) +
           "</translate><instance_light url=\"#warm-light\"/></node>\n"
           "<node id=\"cold\"><translate sid=\"t\">" +
           Number(coldStart.x) + " " + Number(coldStart.y) + " " + Number(coldStart.z) +
           "</translate><instance_light url=\"#cold-light\"/></node>\n"
           "<node id=\"walls\"><instance_geometry url=\"#corridor\"/></node>\n"
           "</visual_scene></library_visual_scenes>\n<scene><instance_visual_scene url=\"#scene\"/></scene>\n"
           "</COLLADA>\n";
}

std::string CorridorPanelsPng()
{
    return QuelforPictures::WritePng(Atlas().colour);
}

std::string CorridorNormalsJpeg()
{
    return QuelforPictures::WriteJpeg(Atlas().normals, 92);
}

} // namespace QuelforScenes
