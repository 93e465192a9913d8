// The meshes and the demo's scene files made from them.
#include "tools/quelfor-scenes/Meshes.h"

#include <cmath>

namespace QuelforScenes
{

namespace
{

const float Pi = 3.14159265f;

Vec3 Add(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vec3 Sub(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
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

} // namespace

uint32_t Mesh::Vertex(Vec3 p, Vec3 n, Colour c)
{
    const uint32_t index = static_cast<uint32_t>(VertexCount());
    positions.insert(positions.end(), {p.x, p.y, p.z});
    normals.insert(normals.end(), {n.x, n.y, n.z});
    colours.insert(colours.end(), {c.r, c.g, c.b, c.glow});
    return index;
}

void Mesh::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Colour colour)
{
    const Vec3 n = Normalised(Cross(Sub(b, a), Sub(d, a)));
    const uint32_t i = Vertex(a, n, colour);
    Vertex(b, n, colour);
    Vertex(c, n, colour);
    Vertex(d, n, colour);
    indices.insert(indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
}

void Mesh::Box(Vec3 centre, Vec3 size, Colour colour, bool inward)
{
    const float x0 = centre.x - size.x / 2, x1 = centre.x + size.x / 2;
    const float y0 = centre.y - size.y / 2, y1 = centre.y + size.y / 2;
    const float z0 = centre.z - size.z / 2, z1 = centre.z + size.z / 2;
    // Outward faces, counter-clockwise from outside.
    Vec3 faces[6][4] = {
        {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, // +x
        {{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}}, // -x
        {{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}}, // +y
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, // -y
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, // +z
        {{x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}}, // -z
    };
    for (auto& f : faces)
    {
        if (inward)
            Quad(f[3], f[2], f[1], f[0], colour);
        else
            Quad(f[0], f[1], f[2], f[3], colour);
    }
}

void Mesh::Cylinder(Vec3 base, float radius, float height, int segments, Colour colour)
{
    for (int s = 0; s < segments; ++s)
    {
        const float a0 = 2 * Pi * s / segments, a1 = 2 * Pi * (s + 1) / segments;
        const Vec3 p0 = {base.x + radius * std::cos(a0), base.y + radius * std::sin(a0), base.z};
        const Vec3 p1 = {base.x + radius * std::cos(a1), base.y + radius * std::sin(a1), base.z};
        const Vec3 up = {0, 0, height};
        const Vec3 n0 = {std::cos(a0), std::sin(a0), 0}, n1 = {std::cos(a1), std::sin(a1), 0};
        const uint32_t i = Vertex(p0, n0, colour);
        Vertex(p1, n1, colour);
        Vertex(Add(p1, up), n1, colour);
        Vertex(Add(p0, up), n0, colour);
        indices.insert(indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
        const Vec3 top = Add(base, up);
        const uint32_t t = Vertex(top, {0, 0, 1}, colour);
        Vertex(Add(p0, up), {0, 0, 1}, colour);
        Vertex(Add(p1, up), {0, 0, 1}, colour);
        indices.insert(indices.end(), {t, t + 1, t + 2});
        const uint32_t b = Vertex(base, {0, 0, -1}, colour);
        Vertex(p1, {0, 0, -1}, colour);
        Vertex(p0, {0, 0, -1}, colour);
        indices.insert(indices.end(), {b, b + 1, b + 2});
    }
}

void Mesh::Torus(Vec3 centre, float major, float minor, int rings, int sides, Colour colour)
{
    const uint32_t first = static_cast<uint32_t>(VertexCount());
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= sides; ++s)
        {
            const float u = 2 * Pi * r / rings, v = 2 * Pi * s / sides;
            const Vec3 n = {std::cos(u) * std::cos(v), std::sin(u) * std::cos(v), std::sin(v)};
            const Vec3 p = {centre.x + (major + minor * std::cos(v)) * std::cos(u),
                            centre.y + (major + minor * std::cos(v)) * std::sin(u),
                            centre.z + minor * std::sin(v)};
            Vertex(p, n, colour);
        }
    const uint32_t row = static_cast<uint32_t>(sides + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sides; ++s)
        {
            const uint32_t a = first + static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
            const uint32_t b = a + row;
            indices.insert(indices.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
}

Authoring::ZebGeometry Mesh::ToZeb() const
{
    Authoring::ZebGeometry g;
    g.vertexCount = VertexCount();
    Authoring::ZebAttribute position, normal, colour;
    position.semantic = "POSITION";
    position.components = 3;
    position.data = Authoring::FloatData(positions);
    normal.semantic = "NORMAL";
    normal.components = 3;
    normal.data = Authoring::FloatData(normals);
    colour.semantic = "COLOR";
    colour.components = 4;
    colour.data = Authoring::FloatData(colours);
    g.attributes = {position, normal, colour};
    g.indices = indices;
    g.subMeshes = {
        Authoring::ZebSubMesh{"triangles", 0, VertexCount(), static_cast<int32_t>(indices.size()), 0}};
    return g;
}

namespace
{

// The board room: 40 x 30 x 12 units, floor at z = 0, its middle at the origin.
Mesh Room()
{
    Mesh m;
    m.Box({0, 0, 6}, {40, 30, 12}, {0.62f, 0.58f, 0.52f, 0}, true);
    // Floor boards: darker strips laid just above the floor.
    for (int i = 0; i < 10; ++i)
    {
        const float y = -13.5f + i * 3.0f;
        m.Box({0, y, 0.02f}, {39.8f, 2.8f, 0.04f}, {0.36f + 0.03f * (i % 3), 0.22f, 0.13f, 0});
    }
    // The board on the far wall and its frame, the window band on the side wall.
    m.Box({19.85f, 0, 6.5f}, {0.3f, 16.6f, 6.6f}, {0.35f, 0.24f, 0.14f, 0});
    m.Box({19.6f, 0, 6.5f}, {0.3f, 16, 6}, {0.07f, 0.2f, 0.13f, 0});
    for (int i = 0; i < 5; ++i)
        m.Box({-8.0f + i * 5.0f, 14.85f, 7.5f}, {3.6f, 0.3f, 5}, {0.75f, 0.85f, 1.0f, 1});
    // Pillars in the corners.
    for (float x : {-18.5f, 18.5f})
        for (float y : {-13.5f, 13.5f})
            m.Box({x, y, 6}, {1.5f, 1.5f, 12}, {0.55f, 0.5f, 0.45f, 0});
    return m;
}

Mesh Furniture()
{
    Mesh m;
    const Colour wood = {0.45f, 0.28f, 0.15f, 0}, seat = {0.18f, 0.2f, 0.26f, 0};
    m.Box({0, 0, 3.0f}, {16, 5, 0.3f}, wood);
    for (float x : {-7.4f, 7.4f})
        for (float y : {-2.1f, 2.1f})
            m.Box({x, y, 1.45f}, {0.4f, 0.4f, 2.9f}, wood);
    for (int i = 0; i < 5; ++i)
        for (float side : {-1.0f, 1.0f})
        {
            const float x = -6.0f + i * 3.0f, y = side * 4.0f;
            m.Box({x, y, 1.8f}, {1.8f, 1.8f, 0.25f}, seat);
            m.Box({x, y + side * 0.8f, 3.2f}, {1.8f, 0.25f, 2.6f}, seat);
            m.Cylinder({x, y, 0}, 0.15f, 1.7f, 8, {0.6f, 0.6f, 0.62f, 0});
        }
    // Lamps over the table: a cord and a glowing shade each.
    for (float x : {-5.0f, 5.0f})
    {
        m.Cylinder({x, 0, 9.0f}, 0.05f, 3.0f, 6, {0.1f, 0.1f, 0.1f, 0});
        m.Cylinder({x, 0, 8.4f}, 1.0f, 0.6f, 20, {1.0f, 0.85f, 0.6f, 1});
    }
    return m;
}

// The sculpture that turns above the table, on a thin stand.
Mesh Sculpture()
{
    Mesh m;
    m.Torus({0, 0, 0}, 1.6f, 0.35f, 40, 16, {0.85f, 0.45f, 0.2f, 0});
    m.Torus({0, 0, 0}, 0.9f, 0.2f, 30, 12, {0.2f, 0.55f, 0.8f, 0});
    return m;
}

} // namespace

std::string TavleromLibrary()
{
    return Authoring::WynWriter()
        .Geometry("tgroom_room", Room().ToZeb())
        .Geometry("tgroom_furniture", Furniture().ToZeb())
        .Geometry("tgroom_sculpture", Sculpture().ToZeb())
        .Bytes();
}

std::string TavleromScene()
{
    // The sculpture turns a full circle every 12 seconds about z and tumbles slowly about x.
    return "<wynml>\n"
           "  <import desc=\"tgroom.wyn\"/>\n"
           "  <linear_controller id=\"tgroom_spin\" components=\"4\">\n"
           "    <key time=\"0\" value=\"0, 0, 1, 0\"/>\n"
           "    <key time=\"1200\" value=\"0, 0, 1, 36000\"/>\n"
           "  </linear_controller>\n"
           "  <linear_controller id=\"tgroom_tumble\" components=\"4\">\n"
           "    <key time=\"0\" value=\"1, 0, 0, 0\"/>\n"
           "    <key time=\"1200\" value=\"1, 0, 0, 10800\"/>\n"
           "  </linear_controller>\n"
           "  <name value=\"tgroom\">\n"
           "    <draw_geometry id=\"tgroom_room\"/>\n"
           "    <draw_geometry id=\"tgroom_furniture\"/>\n"
           "    <translate value=\"(0, 0, 5.6)\">\n"
           "      <rotate value=\"tgroom_spin\">\n"
           "        <rotate value=\"tgroom_tumble\">\n"
           "          <draw_geometry id=\"tgroom_sculpture\"/>\n"
           "        </rotate>\n"
           "      </rotate>\n"
           "    </translate>\n"
           "  </name>\n"
           "</wynml>\n";
}

} // namespace QuelforScenes
