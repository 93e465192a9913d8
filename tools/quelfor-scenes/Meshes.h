// Meshes of the demo's scenes, built from boxes, cylinders and tori and written as Zeb geometries for the
// Wyn libraries the scenes import. Positions, normals and colours are floats; the colour's alpha is the
// programs' glow (0 lit only, 1 shines by itself). Faces wind counter-clockwise seen from their front;
// rooms face inward.
#pragma once

#include "tools/authoring/WynWriter.h"
#include "tools/authoring/ZebWriter.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace QuelforScenes
{

struct Vec3
{
    float x, y, z;
};

inline Vec3 Add(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline Vec3 Sub(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline Vec3 Scaled(Vec3 v, float f)
{
    return {v.x * f, v.y * f, v.z * f};
}

inline float Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Of length 1; a vector of no length gives +z.
inline Vec3 Normalised(Vec3 a)
{
    const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l > 0 ? Vec3{a.x / l, a.y / l, a.z / l} : Vec3{0, 0, 1};
}

struct Colour
{
    float r, g, b, glow;
};

// A rectangle of a picture, from (u0, v0) at its top left to (u1, v1) at its bottom right, as fractions of
// the picture's width and height from its top left corner.
struct PictureRect
{
    float u0, v0, u1, v1;
};

class Mesh
{
public:
    // A mesh without texture coordinates.
    Mesh() = default;
    // A mesh whose texture coordinates lay a picture on in world units, by the axis its faces turn to: up
    // or down, u along x and v along y; along x or y, u along the other of them and the picture upright
    // with its top row at the height top; a picture spans across units in u and down units in v. Quads
    // given a PictureRect take it instead. The engine reads a picture's bottom row at v = 0 and its top
    // row at v = 1 (its image loaders keep the bottom row first).
    static Mesh Planar(float across, float down, float top);

    // The faces of a box, to leave out those nothing can see.
    enum BoxFace
    {
        PlusX = 1,
        MinusX = 2,
        PlusY = 4,
        MinusY = 8,
        PlusZ = 16,
        MinusZ = 32,
        AllFaces = 63
    };
    // An axis-aligned box from its centre and full size; inward turns its faces to the inside; faces the
    // BoxFace bits of those it gets.
    void Box(Vec3 centre, Vec3 size, Colour colour, bool inward = false, int faces = AllFaces);
    // A cylinder along z from its base centre, with both caps.
    void Cylinder(Vec3 base, float radius, float height, int segments, Colour colour);
    // A torus about the z axis through the centre.
    void Torus(Vec3 centre, float major, float minor, int rings, int sides, Colour colour);
    // A sphere of rings x segments quads; inward turns it to the inside.
    void Sphere(Vec3 centre, float radius, int rings, int segments, Colour colour, bool inward = false);
    // A bowl: the lower half of a sphere shell between the two radii, open at the centre's height, with its
    // rim; seen from outside and from inside.
    void Bowl(Vec3 centre, float outer, float inner, int rings, int segments, Colour colour);
    // A fur of pyramids standing on a sphere, each turned out along the sphere's normal.
    void Spikes(Vec3 centre, float radius, float length, int count, Colour colour);
    // A quad of corners a, b, c, d counter-clockwise seen from the front.
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Colour colour);
    // The same with the picture's rectangle on it, a at its bottom left and c at its top right; the mesh
    // gets texture coordinates (0, 0 where nothing else gives them).
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Colour colour, PictureRect picture);

    int VertexCount() const { return static_cast<int>(positions.size() / 3); }
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
    const std::vector<float>& Positions() const { return positions; }
    const std::vector<float>& Normals() const { return normals; }
    const std::vector<uint32_t>& Indices() const { return indices; }

    // POSITION, NORMAL (three floats each) and COLOR (four floats), with texture coordinates TEXCOORD
    // (two floats) after them when the mesh has any, one sub-mesh of triangles.
    Authoring::ZebGeometry ToZeb() const;

private:
    uint32_t Vertex(Vec3 p, Vec3 n, Colour c);
    uint32_t Vertex(Vec3 p, Vec3 n, Colour c, float u, float v);

    std::vector<float> positions, normals, colours, texcoords;
    std::vector<uint32_t> indices;
    bool textured = false;
    float across = 0, down = 0, top = 0;
};

// Numbers as the scene files write them: four decimals; three of them with ", " between.
std::string Number(float v);
std::string Triple(Vec3 v);

// The board room of keys 1 and 7: tgroom.wyn (its geometries) and tgroom.wynml (the scene).
std::string TavleromLibrary();
std::string TavleromScene();

// The balls part: balls.wyn (its geometries) and its four scenes, balls_alone.wynml (the balls on their
// paths over EffectTime), balls_bowl.wynml, fluffy.wynml and balls_iceblock.wynml.
std::string BallsLibrary();
std::string BallsAloneScene();
std::string BallsBowlScene();
std::string BallsFluffyScene();
std::string BallsIceBlockScene();
// The bowl: the middle of its rim and the radius of its outside, a half sphere below the rim.
const Vec3 BallsBowlCentre = {33, -45, -20};
const float BallsBowlOuter = 40;
// The cube room of key 4: cubestuff.wyn and cubestuff.wynml, inside the light's view from (48.5, 22.1,
// 237.5) towards -x; the tall glossy cube TallCube stands on the floor before the light, the other glossy
// cubes as CubeRoomCubes gives them.
std::string CubesLibrary();
std::string CubesScene();
const Vec3 TallCubeCentre = {-120, 22, 30};
const float TallCubeSize = 60;
struct PlacedCube
{
    Vec3 centre;
    float size;
    Colour colour;
};
// The glossy cubes on the floor and on each other, the tall one first.
std::vector<PlacedCube> CubeRoomCubes();
// The floor texture of the cube room (corridor/floor.jpg): stone tiles, JPEG.
std::string FloorJpeg();

// The cube of the CubePixels wall (tavikcube.DAE): a COLLADA cube of edge 26 at the origin with positions
// and normals, without the face towards -z, which the camera above the wall never sees.
std::string PixelCubeCollada();
// The scroller's line (scroll.png): ScrollText in letters of 5 x 7 dots (ScrollGlyph: rows from the top, '#'
// lit), each dot 2 x 2 texels, a letter every ScrollAdvance texels from ScrollLeft on, the top of the letters
// on row ScrollTop; white on black across a strip of ScrollWidth x 64 that holds the whole line once.
extern const char* const ScrollText;
const int ScrollWidth = 768, ScrollAdvance = 12, ScrollLeft = 4, ScrollTop = 25;
const char* ScrollGlyph(char c);
std::string ScrollPng();

// The corridor of key 3 (corridor/corridor.dae): 240 units along +x, 12 wide, 9 high, panelled, ribbed, with
// a grating down the middle of its plated floor, pipes along one wall, cables along the other and a fixture
// under the ceiling between each two ribs; two lamps, a warm one and a cold one, circle each other while they
// travel down its length ahead of the show's camera (which moves at CorridorSpeed units a second along +x),
// and flare on alternate beats. Every surface has its place on one atlas, corridor/gra.png, whose normal map
// is corridor/lamp-nm.jpg; each vertex carries its atlas coordinate, its tangent along the atlas's u and a
// colour that tints it (alpha: glow).
std::string CorridorCollada();
std::string CorridorPanelsPng();
std::string CorridorNormalsJpeg();
// Its floor runs from x = 0 to CorridorLength between y = -CorridorWidth / 2 and +CorridorWidth / 2, at z =
// 0. A rib crosses it every CorridorRibSpacing from CorridorFirstRib on: a post at each wall,
// CorridorRibWidth along x and CorridorPostDepth deep, and a beam under the ceiling. The floor's plates are
// CorridorPlate long: their seams cross the whole floor at every whole multiple of it.
const float CorridorLength = 240, CorridorWidth = 12, CorridorHeight = 9;
const float CorridorFirstRib = 10, CorridorRibSpacing = 20, CorridorRibWidth = 1.2f, CorridorPostDepth = 0.8f;
const float CorridorPlate = 3;
const float CorridorSpeed = 5.55f;
// Where each lamp is at time t (seconds from the corridor's start), and its colour then.
Vec3 CorridorWarmLamp(float time);
Vec3 CorridorColdLamp(float time);
Vec3 CorridorWarmColour(float time);
Vec3 CorridorColdColour(float time);

// The surface centre of ball b (0 to 11) at time t in world units: where the balls scene puts the ball, 10.5
// units on along each axis.
Vec3 BallCentre(int ball, float time);

} // namespace QuelforScenes
