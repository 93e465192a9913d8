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

std::string Number(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(v));
    return text;
}

// The geometry's long arrays: five significant digits, no trailing zeros.
std::string Short(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.5g", static_cast<double>(v));
    return text;
}

Vec3 Add(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vec3 Sub(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 Scaled(Vec3 v, float f)
{
    return {v.x * f, v.y * f, v.z * f};
}

Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 Normalised(Vec3 a)
{
    const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l > 0 ? Vec3{a.x / l, a.y / l, a.z / l} : Vec3{0, 0, 1};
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

const int kAtlas = 512;

// A place on the atlas, in texels. Panels are 3 x 3 units (128 texels), floor plates 3 x 2.25.
struct Region
{
    int x, y, w, h;
};

const Region kPanel = {0, 0, 128, 128};       // the walls' upper panels, riveted
const Region kVent = {128, 0, 128, 128};      // a panel with an air vent
const Region kKick = {256, 0, 128, 128};      // the lowest row: a ribbed kick plate
const Region kCeiling = {384, 0, 128, 128};   // perforated ceiling panels
const Region kPlate = {0, 128, 128, 96};      // the floor's tread plates beside the grating
const Region kGrating = {128, 128, 128, 128}; // the grating down the floor's middle
const Region kPaint = {256, 128, 128, 128};   // painted steel of the ribs and the fixtures' housings
const Region kHazard = {384, 128, 128, 128};  // warning stripes at the foot of the posts
const Region kStripe = {0, 256, 128, 128};    // the middle row: a panel with the guide stripe
const Region kPipe = {128, 256, 128, 64};     // pipes and cables: u along them, v round them
const Region kFixture = {128, 320, 128, 64};  // the fixtures' diffusers

// What a region shows at a texel: its colour and its height (1 the panel's face, 0 the bottom of a groove).
struct Texel
{
    QuelforPictures::Colour colour;
    float height;
};

// Distance in texels from a region's nearest edge.
int Edge(const Region& r, int s, int t)
{
    return std::min(std::min(s, r.w - 1 - s), std::min(t, r.h - 1 - t));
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

QuelforPictures::Colour Times(QuelforPictures::Colour c, float f)
{
    return {c.r * f, c.g * f, c.b * f};
}

// Brushed steel: streaks along the rows.
float Brushed(int s, int t, unsigned seed)
{
    return 0.9f + 0.1f * Hash(s / 5, t, seed);
}

Texel PanelTexel(const Region& r, int s, int t, unsigned seed)
{
    Texel texel = {Times({0.52f, 0.54f, 0.57f}, Brushed(s, t, seed)), 1.0f};
    // Darker towards its foot, where the dirt settles.
    const float foot = static_cast<float>(t) / static_cast<float>(r.h);
    texel.colour = Times(texel.colour, 1.0f - 0.12f * foot * foot * foot);
    const int e = Edge(r, s, t);
    // A stamped inner frame and a rivet near each corner.
    if (e == 11 || e == 12)
    {
        texel.height = 0.8f;
        texel.colour = Times(texel.colour, 0.85f);
    }
    for (int cx : {7, r.w - 8})
        for (int cy : {7, r.h - 8})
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

Texel VentTexel(const Region& r, int s, int t)
{
    Texel texel = PanelTexel(r, s, t, 2);
    const int left = 22, right = 105, top = 30, bottom = 97;
    if (s < left - 3 || s > right + 3 || t < top - 3 || t > bottom + 3)
        return texel;
    if (s < left || s > right || t < top || t > bottom)
    {
        texel.height = 1.15f;
        texel.colour = {0.5f, 0.51f, 0.53f};
        return texel;
    }
    // Louvres: a slot, the lip of the blade below it, the blade.
    const int row = (t - top) % 10;
    if (row < 5)
        texel = {{0.03f, 0.03f, 0.035f}, 0.2f};
    else if (row == 5)
        texel = {{0.72f, 0.73f, 0.75f}, 1.2f};
    else
        texel = {{0.5f, 0.51f, 0.53f}, 1.0f - 0.05f * static_cast<float>(row - 5)};
    return texel;
}

Texel KickTexel(const Region& r, int s, int t)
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
    Grooved(Edge(r, s, t), &texel);
    return texel;
}

Texel CeilingTexel(const Region& r, int s, int t)
{
    Texel texel = {Times({0.56f, 0.57f, 0.58f}, 0.95f + 0.05f * Hash(s, t, 5)), 1.0f};
    const int hx = (s + 4) % 8 - 4, hy = (t + 4) % 8 - 4;
    if (Edge(r, s, t) > 7 && hx * hx + hy * hy < 3)
        texel = {{0.06f, 0.06f, 0.065f}, 0.4f};
    Grooved(Edge(r, s, t), &texel);
    return texel;
}

Texel PlateTexel(const Region& r, int s, int t)
{
    Texel texel = {Times({0.5f, 0.51f, 0.53f}, 0.9f + 0.1f * Hash(s / 3, t / 3, 6)), 1.0f};
    // Tread: lugs on the diagonals of 12-texel cells, alternating in direction.
    const int lx = s % 12 - 6, ly = t % 12 - 6;
    const bool turned = (s / 12 + t / 12) % 2 == 1;
    const int along = turned ? lx + ly : lx - ly, across = turned ? lx - ly : lx + ly;
    if (std::abs(along) < 2 && std::abs(across) < 8)
    {
        texel.height = 1.3f;
        texel.colour = {0.68f, 0.69f, 0.7f};
    }
    Grooved(Edge(r, s, t), &texel);
    return texel;
}

Texel GratingTexel(const Region& r, int s, int t)
{
    const int e = Edge(r, s, t);
    Texel texel = {{0.45f, 0.46f, 0.47f}, 1.0f};
    if (Grooved(e, &texel) || e <= 7)
        return texel;
    // Bars along the corridor over the dark below, and the rods they rest on.
    if ((t - 8) % 8 < 5)
        texel = {Times({0.52f, 0.53f, 0.55f}, Brushed(s, t, 7)), 1.0f};
    else if (s % 32 >= 15 && s % 32 <= 17)
        texel = {{0.3f, 0.3f, 0.31f}, 0.5f};
    else
        texel = {{0.05f, 0.05f, 0.055f}, 0.0f};
    return texel;
}

Texel PaintTexel(const Region& r, int s, int t)
{
    // Light paint, which the vertex colour tints, mottled; worn through to darker steel here and there, most
    // near the edges.
    Texel texel = {Times({0.85f, 0.85f, 0.85f}, 0.93f + 0.07f * Smooth(s, t, 6, 8)), 1.0f};
    const int e = Edge(r, s, t);
    const float wear = Smooth(s, t, 5, 9) + 0.25f * std::max(0.0f, 1.0f - static_cast<float>(e) / 10.0f);
    if (wear > 0.9f)
    {
        texel.colour = {0.42f, 0.4f, 0.38f};
        texel.height = 0.9f;
    }
    if (e < 3)
        texel.height = 0.4f + 0.2f * static_cast<float>(e);
    return texel;
}

Texel HazardTexel(const Region& r, int s, int t)
{
    const bool yellow = ((s + t) / 16) % 2 == 0;
    Texel texel = {yellow ? QuelforPictures::Colour{0.9f, 0.68f, 0.1f}
                          : QuelforPictures::Colour{0.07f, 0.07f, 0.07f},
                   1.0f};
    if (Smooth(s, t, 4, 10) > 0.8f)
        texel.colour = {0.35f, 0.33f, 0.3f};
    const int e = Edge(r, s, t);
    if (e < 3)
        texel.height = 0.4f + 0.2f * static_cast<float>(e);
    return texel;
}

Texel StripeTexel(const Region& r, int s, int t)
{
    Texel texel = PanelTexel(r, s, t, 11);
    if (Edge(r, s, t) > 4 && t >= 52 && t < 76)
    {
        const bool line = t == 55 || t == 72;
        texel.colour =
            line ? QuelforPictures::Colour{0.9f, 0.9f, 0.85f} : QuelforPictures::Colour{0.85f, 0.38f, 0.1f};
        if (Smooth(s, t, 3, 12) > 0.82f)
            texel.colour = {0.45f, 0.45f, 0.46f};
    }
    return texel;
}

Texel PipeTexel(const Region& r, int s, int t)
{
    Texel texel = {Times({0.78f, 0.78f, 0.78f}, 0.92f + 0.08f * Hash(s / 16, t, 13)), 1.0f};
    // A flange at each end, where the pipe is held at a rib.
    if (s < 6 || s > r.w - 7)
    {
        texel.height = 1.3f;
        texel.colour = {0.55f, 0.55f, 0.56f};
    }
    return texel;
}

Texel FixtureTexel(const Region& r, int s, int t)
{
    if (Edge(r, s, t) < 5)
        return {{0.25f, 0.25f, 0.26f}, 1.1f};
    if (s % 16 < 2)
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
        Region region;
        Texel (*texel)(const Region&, int, int);
    };
    const Painter painters[] = {
        {kPanel, [](const Region& r, int s, int t) { return PanelTexel(r, s, t, 1); }},
        {kVent, VentTexel},
        {kKick, KickTexel},
        {kCeiling, CeilingTexel},
        {kPlate, PlateTexel},
        {kGrating, GratingTexel},
        {kPaint, PaintTexel},
        {kHazard, HazardTexel},
        {kStripe, StripeTexel},
        {kPipe, PipeTexel},
        {kFixture, FixtureTexel}};
    AtlasPictures atlas;
    for (QuelforPictures::Picture* p : {&atlas.colour, &atlas.normals})
    {
        p->width = p->height = kAtlas;
        p->pixels.assign(static_cast<size_t>(kAtlas) * kAtlas, {0.5f, 0.5f, 1.0f});
    }
    std::fill(atlas.colour.pixels.begin(), atlas.colour.pixels.end(),
              QuelforPictures::Colour{0.5f, 0.5f, 0.5f});
    std::vector<float> height;
    for (const Painter& painter : painters)
    {
        const Region& r = painter.region;
        height.assign(static_cast<size_t>(r.w) * r.h, 1.0f);
        for (int t = 0; t < r.h; ++t)
            for (int s = 0; s < r.w; ++s)
            {
                const Texel texel = painter.texel(r, s, t);
                atlas.colour.At(r.x + s, r.y + t) = texel.colour;
                height[static_cast<size_t>(t) * r.w + s] = texel.height;
            }
        // The normal leans down each slope of the height, within the region (its edges keep to its own
        // texels): x along the region's u, y along its v.
        auto h = [&](int s, int t)
        {
            s = std::min(std::max(s, 0), r.w - 1);
            t = std::min(std::max(t, 0), r.h - 1);
            return height[static_cast<size_t>(t) * r.w + s];
        };
        const float strength = 1.5f;
        for (int t = 0; t < r.h; ++t)
            for (int s = 0; s < r.w; ++s)
            {
                const float nx = -(h(s + 1, t) - h(s - 1, t)) * strength;
                const float ny = -(h(s, t + 1) - h(s, t - 1)) * strength;
                const Vec3 n = Normalised({nx, ny, 1});
                atlas.normals.At(r.x + s, r.y + t) = {n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f,
                                                      n.z * 0.5f + 0.5f};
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
    // A rectangle on the whole of a region, or on the part from (u0, v0) to (u1, v1) of it: its top left at
    // corner, its width along right and its height along down. It faces cross(down, right).
    void Rect(Vec3 corner, Vec3 right, Vec3 down, const Region& r, Colour c, float u0 = 0, float v0 = 0,
              float u1 = 1, float v1 = 1)
    {
        const Vec3 n = Normalised(Cross(down, right)), t = Normalised(right);
        const uint32_t i = Vertex(corner, n, t, U(r, u0), V(r, v0), c);
        Vertex(Add(corner, right), n, t, U(r, u1), V(r, v0), c);
        Vertex(Add(Add(corner, right), down), n, t, U(r, u1), V(r, v1), c);
        Vertex(Add(corner, down), n, t, U(r, u0), V(r, v1), c);
        indices.insert(indices.end(), {i + 3, i + 2, i + 1, i + 3, i + 1, i});
    }

    // The faces of an axis-aligned box that the Mesh::BoxFace bits name, outward. Each face is cut into
    // pieces of at most tile x tile units, each on as much of the region as it is long, so that the region
    // keeps its scale on long faces.
    void Box(Vec3 centre, Vec3 size, const Region& r, Colour c, int faces, float tile)
    {
        const float x0 = centre.x - size.x / 2, x1 = centre.x + size.x / 2;
        const float y0 = centre.y - size.y / 2, y1 = centre.y + size.y / 2;
        const float z1 = centre.z + size.z / 2, z0 = centre.z - size.z / 2;
        const Vec3 down = {0, 0, -size.z};
        if (faces & Mesh::PlusX)
            Tiled({x1, y0, z1}, {0, size.y, 0}, down, r, c, tile);
        if (faces & Mesh::MinusX)
            Tiled({x0, y1, z1}, {0, -size.y, 0}, down, r, c, tile);
        if (faces & Mesh::PlusY)
            Tiled({x1, y1, z1}, {-size.x, 0, 0}, down, r, c, tile);
        if (faces & Mesh::MinusY)
            Tiled({x0, y0, z1}, {size.x, 0, 0}, down, r, c, tile);
        if (faces & Mesh::PlusZ)
            Tiled({x0, y1, z1}, {size.x, 0, 0}, {0, -size.y, 0}, r, c, tile);
        if (faces & Mesh::MinusZ)
            Tiled({x0, y0, z0}, {size.x, 0, 0}, {0, size.y, 0}, r, c, tile);
    }

    // A tube of the radius from a to b, smooth round its sides and open at its ends: u runs from u0 at a to
    // u1 at b, v once round it.
    void Tube(Vec3 a, Vec3 b, float radius, int sides, const Region& r, Colour c, float u0 = 0, float u1 = 1)
    {
        const Vec3 along = Normalised(Sub(b, a));
        const Vec3 e1 = Normalised(Cross(along, std::fabs(along.z) < 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0}));
        const Vec3 e2 = Cross(along, e1);
        const uint32_t first = static_cast<uint32_t>(positions.size() / 3);
        for (int k = 0; k <= sides; ++k)
        {
            const float angle = 2 * Pi * static_cast<float>(k) / static_cast<float>(sides);
            const Vec3 n = Add(Scaled(e1, std::cos(angle)), Scaled(e2, std::sin(angle)));
            const float v = V(r, static_cast<float>(k) / static_cast<float>(sides));
            Vertex(Add(a, Scaled(n, radius)), n, along, U(r, u0), v, c);
            Vertex(Add(b, Scaled(n, radius)), n, along, U(r, u1), v, c);
        }
        for (uint32_t k = 0; k < static_cast<uint32_t>(sides); ++k)
        {
            const uint32_t i = first + 2 * k;
            indices.insert(indices.end(), {i + 2, i + 3, i + 1, i + 2, i + 1, i});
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

    void Tiled(Vec3 corner, Vec3 right, Vec3 down, const Region& r, Colour c, float tile)
    {
        const int across = std::max(1, static_cast<int>(std::ceil(Length(right) / tile - 1e-3f)));
        const int along = std::max(1, static_cast<int>(std::ceil(Length(down) / tile - 1e-3f)));
        const Vec3 step = Scaled(right, 1.0f / static_cast<float>(across));
        const Vec3 drop = Scaled(down, 1.0f / static_cast<float>(along));
        const float u = std::min(1.0f, Length(step) / tile), v = std::min(1.0f, Length(drop) / tile);
        for (int j = 0; j < along; ++j)
            for (int i = 0; i < across; ++i)
                Rect(Add(corner,
                         Add(Scaled(step, static_cast<float>(i)), Scaled(drop, static_cast<float>(j)))),
                     step, drop, r, c, 0, 0, u, v);
    }

    // The atlas coordinate of a fraction of a region, from the middle of its first texel to the middle of its
    // last, so that filtering at the region's edge reads only its own texels. The picture loaders put a
    // file's first row at v = 1: v runs up the atlas.
    static float U(const Region& r, float f)
    {
        return (static_cast<float>(r.x) + 0.5f + f * static_cast<float>(r.w - 1)) / kAtlas;
    }
    static float V(const Region& r, float f)
    {
        return 1.0f - (static_cast<float>(r.y) + 0.5f + f * static_cast<float>(r.h - 1)) / kAtlas;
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

// A shade of grey between low and high for a panel, the same every time it is made.
Colour Shade(int i, int j, unsigned seed, float low, float high)
{
    const float f = low + (high - low) * Hash(i, j, seed);
    return {f, f, f, 0};
}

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
            b.Box({x, y, foot / 2}, {rib, post, foot}, kHazard, white, across | inner, 3);
            b.Box({x, y, (foot + beam) / 2}, {rib, post, beam - foot}, kPaint, paint, across | inner, 3);
        }
        b.Box({x, 0, (beam + top) / 2}, {rib, CorridorWidth, top - beam}, kPaint, paint,
              across | Mesh::MinusZ, 3);
    }
    // A fixture under the ceiling halfway between each two ribs: a housing and its glowing diffuser.
    const Colour housing = {0.32f, 0.32f, 0.34f, 0}, diffuser = {1.0f, 0.95f, 0.86f, 1};
    for (float x = CorridorFirstRib + CorridorRibSpacing / 2; x < CorridorLength - CorridorFirstRib;
         x += CorridorRibSpacing)
    {
        b.Box({x, 0, top - 0.15f}, {4, 0.9f, 0.3f}, kPaint, housing, across | Mesh::PlusY | Mesh::MinusY, 3);
        b.Rect({x - 2, -0.45f, top - 0.3f}, {4, 0, 0}, {0, 0.9f, 0}, kFixture, diffuser);
    }
    // Two pipes, a flange at each rib.
    struct Pipe
    {
        float y, z, radius;
        int sides;
        Colour colour;
    };
    const Pipe pipes[] = {{half - 1.1f, 7.3f, 0.25f, 10, {0.62f, 0.24f, 0.16f, 0}},
                          {half - 1.05f, 7.85f, 0.17f, 8, {0.75f, 0.77f, 0.8f, 0}}};
    std::vector<float> stops = {0};
    for (float x = CorridorFirstRib; x < CorridorLength; x += CorridorRibSpacing)
        stops.push_back(x);
    stops.push_back(CorridorLength);
    for (const Pipe& pipe : pipes)
        for (size_t k = 0; k + 1 < stops.size(); ++k)
            b.Tube({stops[k], pipe.y, pipe.z}, {stops[k + 1], pipe.y, pipe.z}, pipe.radius, pipe.sides, kPipe,
                   pipe.colour);
    // Three cables hung from post to post, each sagging a little more than the one above it.
    struct Cable
    {
        float y, z, sag, radius;
        Colour colour;
    };
    const Cable cables[] = {{-half + 0.95f, 7.9f, 0.35f, 0.06f, {0.07f, 0.07f, 0.07f, 0}},
                            {-half + 1.1f, 7.75f, 0.45f, 0.07f, {0.4f, 0.09f, 0.07f, 0}},
                            {-half + 1.25f, 7.6f, 0.55f, 0.05f, {0.12f, 0.17f, 0.3f, 0}}};
    const int pieces = 6;
    for (const Cable& cable : cables)
        for (size_t k = 0; k + 1 < stops.size(); ++k)
        {
            const float from = stops[k], to = stops[k + 1];
            auto at = [&](int i)
            {
                const float f = static_cast<float>(i) / pieces;
                return Vec3{from + (to - from) * f, cable.y, cable.z - cable.sag * 4 * f * (1 - f)};
            };
            for (int i = 0; i < pieces; ++i)
                b.Tube(at(i), at(i + 1), cable.radius, 4, kPipe, cable.colour, static_cast<float>(i) / pieces,
                       static_cast<float>(i + 1) / pieces);
        }
}

// The walls, the ceiling, the floor and both ends, in panels of 3 x 3 units.
void Shell(Builder& b)
{
    const float half = CorridorWidth / 2, top = CorridorHeight, panel = 3;
    const int columns = static_cast<int>(CorridorLength / panel);
    for (int i = 0; i < columns; ++i)
    {
        const float x0 = static_cast<float>(i) * panel;
        // The walls: kick plates, the guide stripe, riveted panels with a vent now and then.
        for (int row = 0; row < 3; ++row)
        {
            const float z1 = static_cast<float>(row + 1) * panel;
            for (float side : {-1.0f, 1.0f})
            {
                const int wall = side < 0 ? 0 : 1;
                const Region& r = row == 0   ? kKick
                                  : row == 1 ? kStripe
                                             : (Hash(i, wall, 20) < 0.22f ? kVent : kPanel);
                const Colour c = Shade(i * 3 + row, wall, 21, 0.9f, 1.04f);
                if (side < 0)
                    b.Rect({x0 + panel, -half, z1}, {-panel, 0, 0}, {0, 0, -panel}, r, c);
                else
                    b.Rect({x0, half, z1}, {panel, 0, 0}, {0, 0, -panel}, r, c);
            }
        }
        for (int j = 0; j < 4; ++j)
            b.Rect({x0, -half + static_cast<float>(j) * panel, top}, {panel, 0, 0}, {0, panel, 0}, kCeiling,
                   Shade(i, j, 22, 0.92f, 1.02f));
        // The floor: two rows of tread plates on each side of the grating, all CorridorPlate long.
        const float plate = CorridorPlate;
        const float rows[5][2] = {{half, half - 2.25f},
                                  {half - 2.25f, 1.5f},
                                  {1.5f, -1.5f},
                                  {-1.5f, -half + 2.25f},
                                  {-half + 2.25f, -half}};
        for (int k = 0; k < 5; ++k)
        {
            const Region& r = k == 2 ? kGrating : kPlate;
            b.Rect({x0, rows[k][0], 0}, {plate, 0, 0}, {0, rows[k][1] - rows[k][0], 0}, r,
                   k == 2 ? Colour{1, 1, 1, 0} : Shade(i, k, 23, 0.88f, 1.0f));
        }
    }
    // The ends: panels, the kick plates below.
    for (int j = 0; j < 4; ++j)
        for (int row = 0; row < 3; ++row)
        {
            const float y0 = -half + static_cast<float>(j) * panel, z1 = static_cast<float>(row + 1) * panel;
            const Region& r = row == 0 ? kKick : kPanel;
            b.Rect({0, y0, z1}, {0, panel, 0}, {0, 0, -panel}, r, Shade(j, row, 24, 0.9f, 1.04f));
            b.Rect({CorridorLength, y0 + panel, z1}, {0, -panel, 0}, {0, 0, -panel}, r,
                   Shade(j, row, 25, 0.9f, 1.04f));
        }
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
