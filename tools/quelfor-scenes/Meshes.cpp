// The meshes and the demo's scene files made from them.
#include "tools/quelfor-scenes/Meshes.h"

#include "tools/quelfor-pictures/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace QuelforScenes
{

namespace
{

const float Pi = 3.14159265f;

} // namespace

// The mesh returned maps its picture by position. Vertices added through the three-argument Vertex
// get texcoords worked out from where they lie, one repeat of the picture spanning `across` by
// `down` units. Both sizes serve as divisors, so `down` must not be zero, and an `across` of zero
// or less turns the mapping off.
Mesh Mesh::Planar(float across, float down, float top)
{
    Mesh m;
    m.textured = true;
    m.across = across;
    m.down = down;
    m.top = top;
    return m;
}

// Chooses the texcoords from the vertex's normal, projecting along the axis the normal leans to
// most. All vertices of a flat face share a normal, so they take the same branch and the picture
// runs on without a break.
uint32_t Mesh::Vertex(Vec3 p, Vec3 n, Colour c)
{
    // Without a mapping the vertex still gets a pair of zeros, so that texcoords stays in step
    // with the other arrays.
    if (across <= 0)
        return Vertex(p, n, c, 0, 0);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Ties go to the horizontal projection, so a face sloping at exactly 45 degrees is mapped like
    // a floor, from x and y.
    if (az >= ax && az >= ay)
        return Vertex(p, n, c, p.x / across, p.y / down);
    // Upright faces take the picture's v from the height: 1 at z = top and 0 at z = top - down.
    // With top 100 and down 50, z = 75 gives -25 / 50 + 1 = 0.5. Faces looking along x run their u
    // along y, the others along x.
    return Vertex(p, n, c, (ax > ay ? p.y : p.x) / across, (p.z - top) / down + 1);
}

// The other shapes and overloads add their vertices through here, which keeps the four arrays
// parallel: each vertex has 3 position, 3 normal, 4 colour and 2 texcoord floats. An array that
// missed a vertex would shift the data of those after it.
uint32_t Mesh::Vertex(Vec3 p, Vec3 n, Colour c, float u, float v)
{
    // Taken before the inserts, as the count of vertices so far is the index of the one being
    // added.
    const uint32_t index = static_cast<uint32_t>(VertexCount());
    positions.insert(positions.end(), {p.x, p.y, p.z});
    normals.insert(normals.end(), {n.x, n.y, n.z});
    colours.insert(colours.end(), {c.r, c.g, c.b, c.glow});
    texcoords.insert(texcoords.end(), {u, v});
    return index;
}

// The corners go counter-clockwise as seen from the side the normal points to. The normal comes
// from a, b and d alone, so c must lie in their plane for the shading to fit. Each call adds four
// vertices of its own, so neighbouring quads keep hard edges between them.
void Mesh::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Colour colour)
{
    const Vec3 n = Normalised(Cross(Sub(b, a), Sub(d, a)));
    const uint32_t i = Vertex(a, n, colour);
    Vertex(b, n, colour);
    Vertex(c, n, colour);
    Vertex(d, n, colour);
    // Two triangles split along the diagonal from a to c. The indices i to i + 3 hold because the
    // four vertices were appended one after another.
    indices.insert(indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
}

// As the plain quad, but a and b get the lower edge of the picture's rectangle, and c and d the
// upper one.
void Mesh::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Colour colour, PictureRect picture)
{
    // Applies to the whole mesh: ToZeb then writes texcoords for its plain vertices as well.
    textured = true;
    const Vec3 n = Normalised(Cross(Sub(b, a), Sub(d, a)));
    // The rectangle's v counts down from the top while the texcoords count up, hence 1 - v. A
    // rectangle with v0 = 0 and v1 = 0.25 gives a and b 0.75, and c and d 1.
    const uint32_t i = Vertex(a, n, colour, picture.u0, 1 - picture.v1);
    Vertex(b, n, colour, picture.u1, 1 - picture.v1);
    Vertex(c, n, colour, picture.u1, 1 - picture.v0);
    Vertex(d, n, colour, picture.u0, 1 - picture.v0);
    indices.insert(indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
}

// Bit i of `faces` keeps face i of the table below: 16 leaves only the +z face, 63 keeps all six.
// With `inward` the box is to be seen from within, as a room is.
void Mesh::Box(Vec3 centre, Vec3 size, Colour colour, bool inward, int faces)
{
    const float x0 = centre.x - size.x / 2, x1 = centre.x + size.x / 2;
    const float y0 = centre.y - size.y / 2, y1 = centre.y + size.y / 2;
    const float z0 = centre.z - size.z / 2, z1 = centre.z + size.z / 2;
    // Outward faces, counter-clockwise from outside, in the order of the BoxFace bits.
    const Vec3 corners[6][4] = {
        {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, // +x
        {{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}}, // -x
        {{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}}, // +y
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, // -y
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, // +z
        {{x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}}, // -z
    };
    for (int i = 0; i < 6; ++i)
    {
        const Vec3* f = corners[i];
        // The shift binds tighter than the &, so this tests bit i of the mask.
        if (!(faces & 1 << i))
            continue;
        // Reversing the corners turns both the winding and the normal, since Quad derives the
        // normal from the corner order.
        if (inward)
            Quad(f[3], f[2], f[1], f[0], colour);
        else
            Quad(f[0], f[1], f[2], f[3], colour);
    }
}

// An upright cylinder standing on `base`, which is the middle of its bottom and not of its height.
// Each segment adds a side quad and a triangle for either cap: 10 vertices and 12 indices, so 8
// segments make 80 vertices.
void Mesh::Cylinder(Vec3 base, float radius, float height, int segments, Colour colour)
{
    for (int s = 0; s < segments; ++s)
    {
        const float a0 = 2 * Pi * s / segments, a1 = 2 * Pi * (s + 1) / segments;
        const Vec3 p0 = {base.x + radius * std::cos(a0), base.y + radius * std::sin(a0), base.z};
        const Vec3 p1 = {base.x + radius * std::cos(a1), base.y + radius * std::sin(a1), base.z};
        const Vec3 up = {0, 0, height};
        const Vec3 n0 = {std::cos(a0), std::sin(a0), 0}, n1 = {std::cos(a1), std::sin(a1), 0};
        // The side's vertices carry the radial normals of their own angles, so neighbouring
        // segments agree along their shared edge and the side shades round.
        const uint32_t i = Vertex(p0, n0, colour);
        Vertex(p1, n1, colour);
        Vertex(Add(p1, up), n1, colour);
        Vertex(Add(p0, up), n0, colour);
        indices.insert(indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
        const Vec3 top = Add(base, up);
        // The caps need vertices of their own at the same places, because a vertex holds one
        // normal and the caps face straight up and down.
        const uint32_t t = Vertex(top, {0, 0, 1}, colour);
        Vertex(Add(p0, up), {0, 0, 1}, colour);
        Vertex(Add(p1, up), {0, 0, 1}, colour);
        indices.insert(indices.end(), {t, t + 1, t + 2});
        const uint32_t b = Vertex(base, {0, 0, -1}, colour);
        // p1 comes before p0, the reverse of the top cap, so that this triangle is
        // counter-clockwise seen from below.
        Vertex(p1, {0, 0, -1}, colour);
        Vertex(p0, {0, 0, -1}, colour);
        indices.insert(indices.end(), {b, b + 1, b + 2});
    }
}

// A ring lying flat around the z axis: `major` runs from the centre to the middle of the tube,
// `minor` is the tube's own radius. The vertices form a grid of rings + 1 rows by sides + 1
// columns.
void Mesh::Torus(Vec3 centre, float major, float minor, int rings, int sides, Colour colour)
{
    // The mesh may already hold other shapes, so the grid's indices count from here.
    const uint32_t first = static_cast<uint32_t>(VertexCount());
    // Both loops include their end, which repeats the first row and column at the seam. The index
    // loop can then use a + 1 and a + row without wrapping round.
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
            // The same side on the next ring. With 8 sides a row has 9 vertices, so ring 1, side 2
            // gives a = first + 11 and b = first + 20.
            const uint32_t b = a + row;
            indices.insert(indices.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
}

// A grid of rings from the bottom pole to the top one. `inward` leaves the positions alone and
// flips the normals and the winding together, for a sphere seen from inside such as the sky.
void Mesh::Sphere(Vec3 centre, float radius, int rings, int segments, Colour colour, bool inward)
{
    const uint32_t first = static_cast<uint32_t>(VertexCount());
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s)
        {
            // theta runs from 0 at the bottom to Pi at the top, which is why z is minus its
            // cosine. The first and last rows each collapse into a single point, so one of the two
            // triangles of each cell there has no area.
            const float theta = Pi * r / rings, phi = 2 * Pi * s / segments;
            const Vec3 n = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                            -std::cos(theta)};
            const Vec3 p = {centre.x + radius * n.x, centre.y + radius * n.y, centre.z + radius * n.z};
            Vertex(p, inward ? Vec3{-n.x, -n.y, -n.z} : n, colour);
        }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            const uint32_t a = first + static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s), b = a + row;
            // Rings go from the bottom up, segments counter-clockwise seen from above: a, a + 1, b + 1 is
            // counter-clockwise seen from outside.
            if (inward)
                indices.insert(indices.end(), {a, b + 1, a + 1, a, b, b + 1});
            else
                indices.insert(indices.end(), {a, a + 1, b + 1, a, b + 1, b});
        }
}

// The lower half of a hollow sphere, open at the top at the centre's height. Two half spheres are
// built as in Sphere, the outer one facing out and the inner one facing in, and a rim joins them.
// `inner` must be less than `outer`, or the rim's quads would face down.
void Mesh::Bowl(Vec3 centre, float outer, float inner, int rings, int segments, Colour colour)
{
    for (int side = 0; side < 2; ++side)
    {
        const float radius = side == 0 ? outer : inner;
        const bool inward = side == 1;
        // Taken anew for each side, since the inner grid starts after the outer one's vertices.
        const uint32_t first = static_cast<uint32_t>(VertexCount());
        for (int r = 0; r <= rings; ++r)
            for (int s = 0; s <= segments; ++s)
            {
                // Half of Sphere's range: theta stops at Pi / 2, where z equals the centre's
                // height and the rim begins.
                const float theta = 0.5f * Pi * r / rings, phi = 2 * Pi * s / segments;
                const Vec3 n = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                                -std::cos(theta)};
                const Vec3 p = {centre.x + radius * n.x, centre.y + radius * n.y, centre.z + radius * n.z};
                Vertex(p, inward ? Vec3{-n.x, -n.y, -n.z} : n, colour);
            }
        const uint32_t row = static_cast<uint32_t>(segments + 1);
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s)
            {
                const uint32_t a = first + static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s),
                               b = a + row;
                if (inward)
                    indices.insert(indices.end(), {a, b + 1, a + 1, a, b, b + 1});
                else
                    indices.insert(indices.end(), {a, a + 1, b + 1, a, b + 1, b});
            }
    }
    // The rim: a flat ring at the centre's height facing up.
    for (int s = 0; s < segments; ++s)
    {
        const float a0 = 2 * Pi * s / segments, a1 = 2 * Pi * (s + 1) / segments;
        const Vec3 i0 = {centre.x + inner * std::cos(a0), centre.y + inner * std::sin(a0), centre.z};
        const Vec3 i1 = {centre.x + inner * std::cos(a1), centre.y + inner * std::sin(a1), centre.z};
        const Vec3 o0 = {centre.x + outer * std::cos(a0), centre.y + outer * std::sin(a0), centre.z};
        const Vec3 o1 = {centre.x + outer * std::cos(a1), centre.y + outer * std::sin(a1), centre.z};
        // From the inner edge outwards, then on around the ring: outward crossed with
        // counter-clockwise points up, which gives the rim its normal.
        Quad(i0, o0, o1, i1, colour);
    }
}

// Covers a sphere with three-sided spikes pointing straight out. Each spike adds 9 vertices and
// has no bottom, so it relies on a sphere of the same radius to hide its open end.
void Mesh::Spikes(Vec3 centre, float radius, float length, int count, Colour colour)
{
    // Directions spread evenly over the sphere on a golden-angle spiral.
    for (int i = 0; i < count; ++i)
    {
        // The half step keeps the directions off the poles: a count of 4 gives z = 0.75, 0.25,
        // -0.25 and -0.75. So 1 - z * z stays above zero for the root.
        const float z = 1 - 2 * (i + 0.5f) / count, r = std::sqrt(1 - z * z), phi = i * 2.3999632f;
        const Vec3 n = {r * std::cos(phi), r * std::sin(phi), z};
        // t and b span the plane across the spike. Near the poles n is almost parallel to the z
        // axis and their cross product would nearly vanish, so the x axis is used there instead.
        Vec3 t = Normalised(Cross(n, std::fabs(n.z) < 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0}));
        const Vec3 b = Cross(n, t);
        const float w = radius * 0.12f;
        // Sunk a little below the surface. The corners lie 0.12 radius to the side of a point at
        // 0.97 radius, so about 0.977 radius from the centre, still inside the sphere.
        const Vec3 base = {centre.x + n.x * radius * 0.97f, centre.y + n.y * radius * 0.97f,
                           centre.z + n.z * radius * 0.97f};
        const Vec3 tip = {base.x + n.x * length, base.y + n.y * length, base.z + n.z * length};
        Vec3 corners[3];
        for (int k = 0; k < 3; ++k)
        {
            const float a = 2 * Pi * k / 3;
            corners[k] = {base.x + (t.x * std::cos(a) + b.x * std::sin(a)) * w,
                          base.y + (t.y * std::cos(a) + b.y * std::sin(a)) * w,
                          base.z + (t.z * std::cos(a) + b.z * std::sin(a)) * w};
        }
        // b is n crossed with t, so the corners go counter-clockwise seen from the tip, and p0,
        // p1, tip is counter-clockwise from outside the spike.
        for (int k = 0; k < 3; ++k)
        {
            const Vec3 p0 = corners[k], p1 = corners[(k + 1) % 3];
            const Vec3 face = Normalised(Cross(Sub(p1, p0), Sub(tip, p0)));
            // Normals bent towards the sphere's so that the fur shades softly.
            const Vec3 soft = Normalised({face.x + n.x, face.y + n.y, face.z + n.z});
            const uint32_t v = Vertex(p0, soft, colour);
            Vertex(p1, soft, colour);
            // Tips are brighter than the roots by 1.3 and may pass 1: a colour of 0.8 becomes
            // 1.04. The glow is left as it is.
            Vertex(tip, n, {colour.r * 1.3f, colour.g * 1.3f, colour.b * 1.3f, colour.glow});
            indices.insert(indices.end(), {v, v + 1, v + 2});
        }
    }
}

// Copies the arrays into the form WynWriter takes and leaves the mesh unchanged. Every attribute
// must describe the same number of vertices, which Vertex sees to.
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
    // Texcoords are gathered for every vertex but written only if the mesh was made with Planar or
    // has a quad with a picture.
    if (textured)
    {
        Authoring::ZebAttribute texcoord;
        texcoord.semantic = "TEXCOORD";
        texcoord.components = 2;
        texcoord.data = Authoring::FloatData(texcoords);
        g.attributes.push_back(texcoord);
    }
    g.indices = indices;
    // One sub-mesh covers all the vertices and indices, whatever number of shapes went into the
    // mesh.
    g.subMeshes = {
        Authoring::ZebSubMesh{"triangles", 0, VertexCount(), static_cast<int32_t>(indices.size()), 0}};
    return g;
}

namespace
{

// The balls' bowl: its centre, outer (Meshes.h) and inner radius; the table top below it.
const Vec3 kBowl = BallsBowlCentre;
const float kBowlOuter = BallsBowlOuter, kBowlInner = 37;
// The fluffy ball and the ice block are placed relative to this height, so they follow the table
// if it moves.
const float kTable = -60.2f;
const int kBallCount = 12;
// The time of the last key on each ball's path.
const float kBallCycle = 120.0f;

} // namespace

// Four decimals, so anything smaller than 0.00005 is written as zero. snprintf cuts a text that
// would not fit rather than overrun the buffer. The decimal sign follows the C locale, which must
// keep it a point because the scenes separate values by commas.
std::string Number(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(v));
    return text;
}

std::string Triple(Vec3 v)
{
    return Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z);
}

// A pure function of ball and time, so a path can be sampled at any moment and in any order. Ball
// 3 at time 0 has radius 19 and phase Pi / 2, so it is at kBowl.y + 19 with no bob, at z = -38.
Vec3 BallCentre(int ball, float time)
{
    // Each ball circles the bowl's middle at its own radius, speed and phase, bobbing up and down; pairs of
    // them cross now and then and melt together.
    const float radius = 7.0f + 4.0f * static_cast<float>(ball % 4);
    // Even balls go counter-clockwise and odd ones clockwise, at 0.35 to 0.63 radians per unit of
    // time.
    const float speed = (ball % 2 == 0 ? 1.0f : -1.0f) * (0.35f + 0.07f * static_cast<float>(ball % 5));
    const float phase = 2 * Pi * static_cast<float>(ball) / kBallCount;
    const float a = phase + speed * time;
    const float bob = std::sin(time * (0.8f + 0.13f * static_cast<float>(ball % 3)) + phase * 2);
    // The height is absolute, between -43 and -33, and does not follow kBowl.z: moving the bowl up
    // or down means changing it too.
    return {kBowl.x + radius * std::cos(a), kBowl.y + radius * std::sin(a), -38.0f + 5.0f * bob};
}

std::string FloorJpeg()
{
    QuelforPictures::Picture picture;
    picture.width = picture.height = 256;
    picture.pixels.resize(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            // Four by four stone tiles with grout, each a shade of its own, speckled.
            const int tx = x / 64, ty = y / 64;
            const int gx = x % 64, gy = y % 64;
            // The grout takes only the low edges of each tile, 3 pixels wide. When the picture
            // repeats, the next copy's edge closes the last tile, so no joint comes out double.
            const bool grout = gx < 3 || gy < 3;
            // A multiplicative hash, whose top byte picks the tile's shade between 0.72 and 0.92.
            // The unsigned arithmetic matters, as it wraps where signed overflow would be
            // undefined. No randomness is involved, so each run paints the same floor.
            const unsigned h =
                (static_cast<unsigned>(tx) * 7u + static_cast<unsigned>(ty) * 13u) * 2654435761u;
            const float shade = 0.72f + 0.2f * static_cast<float>((h >> 24) & 0xff) / 255.0f;
            const unsigned speck =
                (static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u) * 2246822519u;
            // Darkens a pixel by 7 percent at most, so the tiles stay well above the grout's 0.3.
            const float grain = 0.93f + 0.07f * static_cast<float>((speck >> 24) & 0xff) / 255.0f;
            const float v = grout ? 0.3f : shade * grain;
            picture.At(x, y) = {v, v * 0.96f, v * 0.9f};
        }
    return QuelforPictures::WriteJpeg(picture, 90);
}

// Writes a cube with edges of 26 as COLLADA text. Each face has its own four positions but a
// single normal, and the triangles index the two lists separately.
std::string PixelCubeCollada()
{
    const float h = 13;
    // Five faces, four corners each, counter-clockwise seen from outside; the -z face is left out.
    const float faces[5][4][3] = {{{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}},
                                  {{-h, h, -h}, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}},
                                  {{h, h, -h}, {-h, h, -h}, {-h, h, h}, {h, h, h}},
                                  {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}},
                                  {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}};
    const float normals[5][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};
    std::string positions, normalText, p;
    for (int f = 0; f < 5; ++f)
    {
        for (int c = 0; c < 4; ++c)
            positions +=
                Number(faces[f][c][0]) + " " + Number(faces[f][c][1]) + " " + Number(faces[f][c][2]) + " ";
        normalText += Number(normals[f][0]) + " " + Number(normals[f][1]) + " " + Number(normals[f][2]) + " ";
        const int corner[6] = {0, 1, 2, 0, 2, 3};
        // Each corner is a pair, position index then normal index, matching offsets 0 and 1 in the
        // triangles element. Corner 2 of face 2 gives "10 2".
        for (int k : corner)
            p += std::to_string(f * 4 + k) + " " + std::to_string(f) + " ";
    }
    // `count` is the number of vectors, and the float array holds three times as many numbers. The
    // 20, 5 and 10 passed or written below follow from five faces, so they must change along with
    // the face table.
    auto source = [](const std::string& id, const std::string& floats, int count)
    {
        return "<source id=\"" + id + "\"><float_array id=\"" + id + "-array\" count=\"" +
               std::to_string(count * 3) + "\">" + floats +
               "</float_array><technique_common><accessor source=\"#" + id + "-array\" count=\"" +
               std::to_string(count) +
               "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param "
               "name=\"Z\" type=\"float\"/></accessor></technique_common></source>\n";
    };
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
           "<library_geometries><geometry id=\"cube\" name=\"cube\"><mesh>\n" +
           source("cube-positions", positions, 20) + source("cube-normals", normalText, 5) +
           "<vertices id=\"cube-vertices\"><input semantic=\"POSITION\" "
           "source=\"#cube-positions\"/></vertices>\n"
           "<triangles count=\"10\"><input semantic=\"VERTEX\" source=\"#cube-vertices\" offset=\"0\"/>"
           "<input semantic=\"NORMAL\" source=\"#cube-normals\" offset=\"1\"/><p>" +
           p +
           "</p></triangles>\n</mesh></geometry></library_geometries>\n"
           "<library_visual_scenes><visual_scene id=\"scene\" name=\"cube\"><node id=\"cube-node\">"
           "<instance_geometry url=\"#cube\"/></node></visual_scene></library_visual_scenes>\n"
           "<scene><instance_visual_scene url=\"#scene\"/></scene>\n</COLLADA>\n";
}

// The star and space at the end part the line from its own beginning when the strip wraps.
const char* const ScrollText = "QUELFOR * GREETINGS TO LOWFIELD * NINTH ORBIT * SALTMARSH * ";

// A glyph is 7 rows of 5 characters from the top down, with '#' for a lit dot. ScrollPng reads all
// 35, so a new glyph must have exactly that length. Characters without a case, such as J, X, Z,
// digits and small letters, come out blank.
const char* ScrollGlyph(char c)
{
    switch (c)
    {
    case 'A':
        return " ### #   ##   #######   ##   ##   #";
    case 'B':
        return "#### #   ##   ##### #   ##   ##### ";
    case 'C':
        return " ### #   ##    #    #    #   # ### ";
    case 'D':
        return "#### #   ##   ##   ##   ##   ##### ";
    case 'E':
        return "######    #    #### #    #    #####";
    case 'F':
        return "######    #    #### #    #    #    ";
    case 'G':
        return " ### #   ##    # ####   ##   # ####";
    case 'H':
        return "#   ##   ##   #######   ##   ##   #";
    case 'I':
        return " ###   #    #    #    #    #   ### ";
    case 'K':
        return "#   ##  # # #  ##   # #  #  # #   #";
    case 'L':
        return "#    #    #    #    #    #    #####";
    case 'M':
        return "#   ### ### # ##   ##   ##   ##   #";
    case 'N':
        return "#   ###  ## # ##  ###   ##   ##   #";
    case 'O':
        return " ### #   ##   ##   ##   ##   # ### ";
    case 'P':
        return "#### #   ##   ##### #    #    #    ";
    case 'Q':
        return " ### #   ##   ##   ## # ##  #  ## #";
    case 'R':
        return "#### #   ##   ##### # #  #  # #   #";
    case 'S':
        return " ####    #     ###     #    #####  ";
    case 'T':
        return "#####  #    #    #    #    #    #  ";
    case 'U':
        return "#   ##   ##   ##   ##   ##   # ### ";
    case 'V':
        return "#   ##   ##   ##   ##   # # #   #  ";
    case 'W':
        return "#   ##   ##   ## # ## # ### ###   #";
    case 'Y':
        return "#   ##   # # #   #    #    #    #  ";
    case '*':
        return "     # # # ### ##### ### # # #     ";
    default:
        return "                                   ";
    }
}

// Draws ScrollText in white on black, each glyph dot as a 2 by 2 block, which makes a glyph 10
// pixels wide and 14 high. ScrollAdvance has to be at least 10 for the letters not to overlap.
std::string ScrollPng()
{
    QuelforPictures::Picture picture;
    picture.width = ScrollWidth;
    picture.height = 64;
    picture.pixels.assign(static_cast<size_t>(ScrollWidth) * 64, {0, 0, 0});
    const std::string text = ScrollText;
    // The line and the gap after it fit the strip: the scroller wraps the strip, never the line within it.
    if (ScrollLeft + static_cast<int>(text.size()) * ScrollAdvance > ScrollWidth)
        throw std::runtime_error("the scroller's line is longer than its strip");
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char* glyph = ScrollGlyph(text[i]);
        const int left = static_cast<int>(i) * ScrollAdvance + ScrollLeft;
        for (int gy = 0; gy < 7; ++gy)
            for (int gx = 0; gx < 5; ++gx)
                if (glyph[gy * 5 + gx] == '#')
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            picture.At(left + gx * 2 + dx, ScrollTop + gy * 2 + dy) = {1, 1, 1};
    }
    return QuelforPictures::WritePng(picture);
}

// Builds the geometries that the four balls scenes import as balls.wyn. The names given here are
// the ids in their draw_geometry elements, so the two must change together.
std::string BallsLibrary()
{
    Mesh marker, bowl, table, sky, fluffy, ice;
    // A tiny square that the balls scene draws once for each ball, moved along by the ball's path.
    marker.Quad({0, 0, 0}, {0.1f, 0, 0}, {0.1f, 0.1f, 0}, {0, 0.1f, 0}, {1, 1, 1, 0});
    bowl.Bowl(kBowl, kBowlOuter, kBowlInner, 24, 64, {0.95f, 0.95f, 0.95f, 0});
    // The table the bowl stands on: dark wood, in its own colour.
    table.Box({33, -45, kTable - 1}, {400, 300, 2}, {0.22f, 0.14f, 0.09f, 0});
    // The sky around it all: a dome seen from inside, painted with the dock's sky by a program of its own.
    sky.Sphere({33, -45, kTable}, 2000, 16, 32, {0, 0, 0, 1}, true);
    // The fluffy ball and the ice are built around the origin, so that their scenes can turn them
    // about their own middle before moving them into place.
    fluffy.Sphere({0, 0, 0}, 10, 16, 32, {0.8f, 0.8f, 0.8f, 0});
    fluffy.Spikes({0, 0, 0}, 10, 7, 900, {0.8f, 0.8f, 0.8f, 0});
    ice.Box({0, 0, 0}, {26, 26, 26}, {1, 1, 1, 0});
    ice.Box({0, 0, 0}, {22, 22, 22}, {0.6f, 0.8f, 1, 0});
    return Authoring::WynWriter()
        .Geometry("balls_marker", marker.ToZeb())
        .Geometry("balls_bowl", bowl.ToZeb())
        .Geometry("balls_table", table.ToZeb())
        .Geometry("balls_sky", sky.ToZeb())
        .Geometry("balls_fluffy", fluffy.ToZeb())
        .Geometry("balls_ice", ice.ToZeb())
        .Bytes();
}

// Samples BallCentre into one controller per ball and hangs a marker on each. A controller and its
// translate element are tied together by the shared id.
std::string BallsAloneScene()
{
    std::string controllers, nodes;
    const float step = 0.25f;
    for (int b = 0; b < kBallCount; ++b)
    {
        const std::string id = "balls_path" + std::to_string(b);
        controllers += "  <linear_controller id=\"" + id + "\" components=\"3\">\n";
        // Half a step of slack makes sure the key at the cycle's end is written even if the sum of
        // steps drifts. That makes 481 keys for each ball, at 0, 0.25 and so on up to 120.
        for (float t = 0; t <= kBallCycle + step / 2; t += step)
        {
            const Vec3 c = BallCentre(b, t);
            // The drawable's origin starts the ball's kernel box, 10.5 units before its centre on each axis.
            controllers += "    <key time=\"" + Number(t) + "\" value=\"" +
                           Triple({c.x - 10.5f, c.y - 10.5f, c.z - 10.5f}) + "\"/>\n";
        }
        controllers += "  </linear_controller>\n";
        nodes += "    <translate value=\"" + id + "\"><draw_geometry id=\"balls_marker\"/></translate>\n";
    }
    return "<wynml>\n  <import desc=\"balls.wyn\"/>\n" + controllers + "  <name value=\"balls\">\n" + nodes +
           "  </name>\n</wynml>\n";
}

// The table and the sky get materials with programs of their own, while the bowl is drawn with
// none named here.
std::string BallsBowlScene()
{
    // The bowl, the table and then the sky, so that the depth test spares the pixels of what lies behind.
    return "<wynml>\n  <import desc=\"balls.wyn\"/>\n"
           "  <material id=\"balls_table_material\"><program desc=\"balls/balls_table.cg\"/></material>\n"
           "  <material id=\"balls_sky_material\"><program desc=\"balls/balls_sky.cg\"/></material>\n"
           "  <name value=\"bowl\">\n"
           "    <draw_geometry id=\"balls_bowl\"/>\n"
           "    <apply_material id=\"balls_table_material\"><draw_geometry "
           "id=\"balls_table\"/></apply_material>\n"
           "    <apply_material id=\"balls_sky_material\"><draw_geometry "
           "id=\"balls_sky\"/></apply_material>\n"
           "  </name>\n</wynml>\n";
}

// The spikes reach 0.97 * 10 + 7 = 16.7 from the ball's middle, so a middle 17 above the table
// keeps the tips just clear of it at every angle.
std::string BallsFluffyScene()
{
    // Beside the bowl, slowly turning.
    return "<wynml>\n  <import desc=\"balls.wyn\"/>\n"
           "  <linear_controller id=\"fluffy_turn\" components=\"4\">\n"
           "    <key time=\"0\" value=\"0, 0, 1, 0\"/>\n"
           "    <key time=\"600\" value=\"0, 0, 1, 7200\"/>\n"
           "  </linear_controller>\n"
           "  <translate value=\"(-22, -38, " +
           Number(kTable + 17) +
           ")\">\n"
           "    <rotate value=\"fluffy_turn\"><draw_geometry id=\"balls_fluffy\"/></rotate>\n"
           "  </translate>\n</wynml>\n";
}

// The block's edge is 26, so its middle 13 above the table rests it on the top. The angle falls by
// 3600 over 600 units of time, ten full turns in degrees, the opposite way to the fluffy ball and
// at half its speed.
std::string BallsIceBlockScene()
{
    return "<wynml>\n  <import desc=\"balls.wyn\"/>\n"
           "  <linear_controller id=\"ice_turn\" components=\"4\">\n"
           "    <key time=\"0\" value=\"0, 0, 1, 20\"/>\n"
           "    <key time=\"600\" value=\"0, 0, 1, -3580\"/>\n"
           "  </linear_controller>\n"
           "  <translate value=\"(90, -52, " +
           Number(kTable + 13) +
           ")\">\n"
           "    <rotate value=\"ice_turn\"><draw_geometry id=\"balls_ice\"/></rotate>\n"
           "  </translate>\n</wynml>\n";
}

} // namespace QuelforScenes
