// The slime's creature and hall.
#include "tools/quelfor-slime/SlimeData.h"

#include "tools/authoring/WynWriter.h"
#include "tools/quelfor-scenes/Meshes.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace QuelforSlime
{

namespace
{

using QuelforScenes::Colour;
using QuelforScenes::Vec3;

const float Pi = 3.14159265f;

std::string Number(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(v));
    return text;
}

// The direction of grid point (ring i, segment j): ring 0 at +z, ring CreatureRings at -z.
Vec3 Direction(int i, int j)
{
    const float theta = Pi * static_cast<float>(i) / CreatureRings;
    const float phi = 2 * Pi * static_cast<float>(j) / CreatureSegments;
    return {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
}

// The body's radius in a direction: a ball of 300 with a slow wobble and six lobes, the longest reaching
// about 448. The lobes lie round the middle and above it, so that the creature sits on its round bottom.
float Radius(Vec3 d)
{
    static const Vec3 lobes[6] = {{1, 0, 0.3f},         {-0.5f, 0.87f, 0.3f}, {-0.5f, -0.87f, 0.3f},
                                  {0.5f, 0.87f, -0.1f}, {-1, 0, -0.1f},       {0.5f, -0.87f, -0.1f}};
    static const float reach[6] = {148, 120, 135, 95, 110, 100};
    float r = 300.0f + 14.0f * std::sin(5 * d.z * Pi) * std::cos(3 * std::atan2(d.y, d.x));
    for (int k = 0; k < 6; ++k)
    {
        const float c = Dot(d, Normalised(lobes[k]));
        if (c > 0)
            r += reach[k] * std::pow(c, 8.0f);
    }
    return r;
}

std::string Floats(const std::vector<float>& values)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? " " : "") + Number(values[i]);
    return text;
}

std::string Source(const std::string& id, const std::vector<float>& values, int stride)
{
    static const char* const names[3] = {"X", "Y", "Z"};
    static const char* const uv[2] = {"S", "T"};
    std::string params;
    for (int c = 0; c < stride; ++c)
        params += std::string("<param name=\"") + (stride == 2 ? uv[c] : names[c]) + "\" type=\"float\"/>";
    return "<source id=\"" + id + "\"><float_array id=\"" + id + "-array\" count=\"" +
           std::to_string(values.size()) + "\">" + Floats(values) +
           "</float_array><technique_common><accessor source=\"#" + id + "-array\" count=\"" +
           std::to_string(values.size() / static_cast<size_t>(stride)) + "\" stride=\"" +
           std::to_string(stride) + "\">" + params + "</accessor></technique_common></source>\n";
}

} // namespace

std::string CreatureCollada()
{
    const int rows = CreatureRings + 1, columns = CreatureSegments + 1;
    std::vector<Vec3> points(static_cast<size_t>(rows * columns));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
        {
            const Vec3 d = Direction(i, j % CreatureSegments);
            const float r = Radius(d);
            points[static_cast<size_t>(i * columns + j)] = {d.x * r, d.y * r, d.z * r};
        }
    // Triangles counter-clockwise seen from outside; the normals are the sums of the faces' normals round
    // each grid point, the seam's two columns and each pole's row summed as one point.
    std::vector<uint32_t> indices;
    std::vector<Vec3> sums(static_cast<size_t>(rows * CreatureSegments), Vec3{0, 0, 0});
    auto key = [&](int i, int j)
    {
        return static_cast<size_t>(i * CreatureSegments +
                                   (i == 0 || i == CreatureRings ? 0 : j % CreatureSegments));
    };
    for (int i = 0; i < CreatureRings; ++i)
        for (int j = 0; j < CreatureSegments; ++j)
        {
            const int a = i * columns + j, b = (i + 1) * columns + j, c = (i + 1) * columns + j + 1,
                      d = i * columns + j + 1;
            const int corner[2][3] = {{a, b, c}, {a, c, d}};
            const int grid[2][3][2] = {{{i, j}, {i + 1, j}, {i + 1, j + 1}},
                                       {{i, j}, {i + 1, j + 1}, {i, j + 1}}};
            for (int t = 0; t < 2; ++t)
            {
                const Vec3 p0 = points[static_cast<size_t>(corner[t][0])],
                           p1 = points[static_cast<size_t>(corner[t][1])],
                           p2 = points[static_cast<size_t>(corner[t][2])];
                const Vec3 n = Cross(Sub(p1, p0), Sub(p2, p0));
                if (Dot(n, n) < 1e-6f)
                    continue;
                for (int k = 0; k < 3; ++k)
                {
                    indices.push_back(static_cast<uint32_t>(corner[t][k]));
                    Vec3& s = sums[key(grid[t][k][0], grid[t][k][1])];
                    s = Add(s, n);
                }
            }
        }
    std::vector<float> positions, normals, uvs, tangents;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
        {
            const Vec3 p = points[static_cast<size_t>(i * columns + j)];
            const Vec3 n = Normalised(sums[key(i, j)]);
            positions.insert(positions.end(), {p.x, p.y, p.z});
            normals.insert(normals.end(), {n.x, n.y, n.z});
            uvs.insert(uvs.end(), {4.0f * static_cast<float>(j) / CreatureSegments,
                                   2.0f * static_cast<float>(i) / CreatureRings});
            // Rising u runs round the z axis; held at right angles to the normal.
            const float phi = 2 * Pi * static_cast<float>(j) / CreatureSegments;
            const Vec3 round = {-std::sin(phi), std::cos(phi), 0};
            const Vec3 t =
                Normalised(Sub(round, Vec3{n.x * Dot(round, n), n.y * Dot(round, n), n.z * Dot(round, n)}));
            tangents.insert(tangents.end(), {t.x, t.y, t.z});
        }
    std::string p;
    for (size_t k = 0; k < indices.size(); ++k)
        p += (k ? " " : "") + std::to_string(indices[k]);
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
           "<library_geometries><geometry id=\"slime\" name=\"slime\"><mesh>\n" +
           Source("slime-positions", positions, 3) + Source("slime-normals", normals, 3) +
           Source("slime-uv", uvs, 2) + Source("slime-tangents", tangents, 3) +
           "<vertices id=\"slime-vertices\"><input semantic=\"POSITION\" "
           "source=\"#slime-positions\"/></vertices>\n"
           "<triangles count=\"" +
           std::to_string(indices.size() / 3) +
           "\"><input semantic=\"VERTEX\" source=\"#slime-vertices\" offset=\"0\"/>"
           "<input semantic=\"NORMAL\" source=\"#slime-normals\" offset=\"0\"/>"
           "<input semantic=\"TEXCOORD\" source=\"#slime-uv\" offset=\"0\" set=\"0\"/>"
           "<input semantic=\"TEXTANGENT\" source=\"#slime-tangents\" offset=\"0\" set=\"0\"/><p>" +
           p +
           "</p></triangles>\n</mesh></geometry></library_geometries>\n"
           "<library_visual_scenes><visual_scene id=\"scene\" name=\"slime\"><node id=\"slime-node\">"
           "<instance_geometry url=\"#slime\"/></node></visual_scene></library_visual_scenes>\n"
           "<scene><instance_visual_scene url=\"#scene\"/></scene>\n</COLLADA>\n";
}

std::string HallLibrary()
{
    const float f = HallFloor;
    QuelforScenes::Mesh room, glow, floor;
    // The room's walls and ceiling, a dark slate, facing inward, down to just under the glossy floor. The
    // room has no floor of its own: from anywhere above it the dark quad under the tiles hides it, so it
    // would only be lit to be painted over.
    {
        const float x0 = -450, x1 = 450, y0 = -450, y1 = 450, z0 = f - 2, z1 = f + 500;
        // Counter-clockwise from outside: +x, -x, +y, -y and the ceiling; turned inward below.
        const Vec3 faces[5][4] = {
            {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}},
            {{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}},
            {{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}},
            {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},
            {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},
        };
        for (const auto& face : faces)
            room.Quad(face[3], face[2], face[1], face[0], Colour{0.16f, 0.18f, 0.24f, 0});
    }
    // Eight pillars round the creature, each with a collar at its foot and head.
    for (int k = 0; k < 8; ++k)
    {
        const float a = 2 * Pi * static_cast<float>(k) / 8 + Pi / 8;
        const Vec3 base = {400 * std::cos(a), 400 * std::sin(a), f};
        room.Cylinder(base, 24, 500, 20, Colour{0.30f, 0.32f, 0.38f, 0});
        room.Cylinder(base, 34, 20, 20, Colour{0.22f, 0.24f, 0.30f, 0});
        room.Cylinder({base.x, base.y, f + 470}, 34, 30, 20, Colour{0.22f, 0.24f, 0.30f, 0});
        // A glowing band half way up each pillar.
        glow.Torus({base.x, base.y, f + 210}, 26, 3, 24, 8, Colour{0.35f, 1.0f, 0.75f, 1});
    }
    // A glowing ring on the floor round the creature and a wider one under the ceiling.
    glow.Torus({0, 0, f + 2}, 200, 5, 96, 10, Colour{0.30f, 1.0f, 0.70f, 1});
    glow.Torus({0, 0, f + 480}, 260, 7, 96, 10, Colour{0.55f, 0.75f, 1.0f, 1});
    // Light strips along the four walls.
    glow.Box({0, 446, f + 150}, {760, 6, 8}, Colour{0.5f, 0.7f, 1.0f, 1});
    glow.Box({0, -446, f + 150}, {760, 6, 8}, Colour{0.5f, 0.7f, 1.0f, 1});
    glow.Box({446, 0, f + 150}, {6, 760, 8}, Colour{0.5f, 0.7f, 1.0f, 1});
    glow.Box({-446, 0, f + 150}, {6, 760, 8}, Colour{0.5f, 0.7f, 1.0f, 1});
    // The glossy floor in tiles, counter-clockwise seen from above.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const float x0 = -450 + 150 * static_cast<float>(x), y0 = -450 + 150 * static_cast<float>(y);
            const float shade = (x + y) % 2 ? 0.10f : 0.14f;
            floor.Quad({x0 + 2, y0 + 2, f}, {x0 + 148, y0 + 2, f}, {x0 + 148, y0 + 148, f},
                       {x0 + 2, y0 + 148, f}, Colour{shade, shade * 1.1f, shade * 1.3f, 0});
        }
    floor.Quad({-450, -450, f - 0.5f}, {450, -450, f - 0.5f}, {450, 450, f - 0.5f}, {-450, 450, f - 0.5f},
               Colour{0.02f, 0.03f, 0.04f, 0});
    return Authoring::WynWriter()
        .Geometry("slimehall_room", room.ToZeb())
        .Geometry("slimehall_glow", glow.ToZeb())
        .Geometry("slimehall_floor", floor.ToZeb())
        .Bytes();
}

std::string HallScene()
{
    return "<wynml>\n"
           "  <import desc=\"slimehall.wyn\"/>\n"
           "  <name value=\"slimehall\">\n"
           "    <draw_geometry id=\"slimehall_room\"/>\n"
           "    <draw_geometry id=\"slimehall_glow\"/>\n"
           "    <draw_geometry id=\"slimehall_floor\"/>\n"
           "  </name>\n"
           "</wynml>\n";
}

} // namespace QuelforSlime
