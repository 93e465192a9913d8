// The board room and the cube room: their meshes, by the pictures each is laid with, and their scenes.
#include "tools/quelfor-pictures/RoomPictures.h"
#include "tools/quelfor-scenes/Meshes.h"

#include <cmath>

namespace QuelforScenes
{

namespace
{

const float Pi = 3.14159265f;

// The board room: 40 x 30 x 12 units, floor at z = 0, its middle at the origin.
const float kRoomX = 20, kRoomY = 15, kRoomZ = 12;

enum Wall
{
    WallPlusX,
    WallMinusX,
    WallPlusY,
    WallMinusY
};

// A place on a wall seen from inside the room: the point on the floor line at along (y on the x walls, x
// on the y walls) and out units off the wall, the wall's direction to the right and into the room.
struct OnWall
{
    Vec3 base, right, inward;
};

OnWall At(Wall wall, float along, float out)
{
    switch (wall)
    {
    case WallPlusX:
        return {{kRoomX - out, along, 0}, {0, -1, 0}, {-1, 0, 0}};
    case WallMinusX:
        return {{-kRoomX + out, along, 0}, {0, 1, 0}, {1, 0, 0}};
    case WallPlusY:
        return {{along, kRoomY - out, 0}, {1, 0, 0}, {0, -1, 0}};
    default:
        return {{along, -kRoomY + out, 0}, {-1, 0, 0}, {0, 1, 0}};
    }
}

Vec3 Offset(Vec3 p, Vec3 d, float f)
{
    return {p.x + d.x * f, p.y + d.y * f, p.z + d.z * f};
}

// A picture's rectangle on a wall, facing into the room: width wide about along, from z0 to z1.
void OnWallQuad(Mesh& m, Wall wall, float along, float z0, float z1, float width, float out, Colour colour,
                PictureRect picture)
{
    const OnWall w = At(wall, along, out);
    const Vec3 left = Offset(w.base, w.right, -width / 2), right = Offset(w.base, w.right, width / 2);
    m.Quad({left.x, left.y, z0}, {right.x, right.y, z0}, {right.x, right.y, z1}, {left.x, left.y, z1}, colour,
           picture);
}

// A box standing against a wall: width along it about along, depth into the room, from z0 to z1.
void OnWallBox(Mesh& m, Wall wall, float along, float z0, float z1, float width, float depth, Colour colour)
{
    const OnWall w = At(wall, along, depth / 2);
    const bool acrossX = wall == WallPlusX || wall == WallMinusX;
    m.Box({w.base.x, w.base.y, (z0 + z1) / 2}, {acrossX ? depth : width, acrossX ? width : depth, z1 - z0},
          colour);
}

// A region of the details picture, in texture coordinates.
PictureRect Detail(const QuelforPictures::PixelRegion& r)
{
    const float size = QuelforPictures::DetailsSize;
    return {r.left / size, r.top / size, (r.left + r.width) / size, (r.top + r.height) / size};
}

const Colour kWhite = {1, 1, 1, 0};

// The windows along the +y wall: where each one's middle is along x, and its bottom and top.
const float kWindowWidth = 3.6f, kWindowBottom = 5.0f, kWindowTop = 10.0f;
float WindowAt(int i)
{
    return -8.0f + static_cast<float>(i) * 5.0f;
}

struct BoardRoom
{
    Mesh walls = Mesh::Planar(8, 12, kRoomZ);
    Mesh floor = Mesh::Planar(8, 8, 0);
    Mesh ceiling = Mesh::Planar(4, 4, 0);
    Mesh wood = Mesh::Planar(4, 2, kRoomZ);
    Mesh board = Mesh::Planar(1, 1, 0);
    Mesh details = Mesh::Planar(1, 1, 0);
    // Painted, metal and glowing things, drawn without a picture.
    Mesh plain = Mesh::Planar(1, 1, 0);
    Mesh sculpture = Mesh::Planar(1, 1, 0);
};

void Shell(BoardRoom& r)
{
    const int sides = Mesh::PlusX | Mesh::MinusX | Mesh::PlusY | Mesh::MinusY;
    r.walls.Box({0, 0, kRoomZ / 2}, {2 * kRoomX, 2 * kRoomY, kRoomZ}, kWhite, true, sides);
    r.floor.Box({0, 0, kRoomZ / 2}, {2 * kRoomX, 2 * kRoomY, kRoomZ}, kWhite, true, Mesh::MinusZ);
    r.ceiling.Box({0, 0, kRoomZ / 2}, {2 * kRoomX, 2 * kRoomY, kRoomZ}, kWhite, true, Mesh::PlusZ);
    // Pillars in the corners, plastered and panelled like the walls.
    for (float x : {-18.5f, 18.5f})
        for (float y : {-13.5f, 13.5f})
            r.walls.Box({x, y, kRoomZ / 2}, {1.5f, 1.5f, kRoomZ}, kWhite, false, sides);
    // Skirting, the rail over the panels and the cornice, round all four walls.
    const Colour skirting = {0.6f, 0.5f, 0.45f, 0}, rail = {0.95f, 0.85f, 0.75f, 0};
    const Colour cornice = {0.9f, 0.88f, 0.83f, 0};
    for (Wall wall : {WallPlusX, WallMinusX, WallPlusY, WallMinusY})
    {
        const float length = (wall == WallPlusX || wall == WallMinusX) ? 2 * kRoomY : 2 * kRoomX;
        OnWallBox(r.wood, wall, 0, 0, 0.45f, length, 0.1f, skirting);
        OnWallBox(r.wood, wall, 0, 3.3f, 3.6f, length, 0.08f, rail);
        OnWallBox(r.plain, wall, 0, 11.75f, kRoomZ, length, 0.18f, cornice);
    }
}

void Board(BoardRoom& r)
{
    // The board in its frame on the far wall, the chalk tray under it, the clock above it.
    const Colour frame = {0.75f, 0.6f, 0.5f, 0};
    r.wood.Box({19.85f, 0, 6.5f}, {0.3f, 16.6f, 6.6f}, frame);
    r.plain.Box({19.6f, 0, 6.5f}, {0.3f, 16, 6}, {0.08f, 0.12f, 0.1f, 0}, false,
                Mesh::PlusY | Mesh::MinusY | Mesh::PlusZ | Mesh::MinusZ);
    OnWallQuad(r.board, WallPlusX, 0, 3.5f, 9.5f, 16, 0.55f, kWhite, {0, 0, 1, 1});
    OnWallBox(r.wood, WallPlusX, 0, 3.35f, 3.5f, 16.2f, 0.95f, frame);
    const Colour chalk[3] = {{0.95f, 0.95f, 0.92f, 0}, {0.95f, 0.85f, 0.5f, 0}, {0.6f, 0.75f, 0.95f, 0}};
    for (int i = 0; i < 3; ++i)
        r.plain.Box({19.25f, -5.5f + i * 0.55f, 3.56f}, {0.12f, 0.45f, 0.12f}, chalk[i]);
    r.plain.Box({19.3f, 4.5f, 3.62f}, {0.35f, 1.0f, 0.25f}, {0.25f, 0.2f, 0.15f, 0});
    OnWallBox(r.plain, WallPlusX, 0, 10.05f, 11.55f, 1.5f, 0.12f, {0.3f, 0.2f, 0.12f, 0});
    OnWallQuad(r.details, WallPlusX, 0, 10.1f, 11.5f, 1.4f, 0.125f, kWhite,
               Detail(QuelforPictures::ClockRegion));
}

void Windows(BoardRoom& r)
{
    // Five windows along the +y wall: the view, glowing, in a frame with a sill, a radiator under each.
    const Colour paint = {0.9f, 0.88f, 0.84f, 0};
    for (int i = 0; i < 5; ++i)
    {
        const float x = WindowAt(i);
        OnWallQuad(r.details, WallPlusY, x, kWindowBottom, kWindowTop, kWindowWidth, 0.02f, {1, 1, 1, 1},
                   Detail(QuelforPictures::WindowRegion));
        OnWallBox(r.plain, WallPlusY, x - kWindowWidth / 2 - 0.1f, kWindowBottom - 0.1f, kWindowTop + 0.2f,
                  0.2f, 0.3f, paint);
        OnWallBox(r.plain, WallPlusY, x + kWindowWidth / 2 + 0.1f, kWindowBottom - 0.1f, kWindowTop + 0.2f,
                  0.2f, 0.3f, paint);
        OnWallBox(r.plain, WallPlusY, x, kWindowTop, kWindowTop + 0.2f, kWindowWidth, 0.3f, paint);
        OnWallBox(r.wood, WallPlusY, x, kWindowBottom - 0.25f, kWindowBottom - 0.05f, kWindowWidth + 0.8f,
                  0.6f, {0.9f, 0.8f, 0.7f, 0});
        // The radiator: fins on two pipes, standing a little off the wall.
        const Colour radiator = {0.82f, 0.8f, 0.76f, 0};
        for (int f = 0; f < 12; ++f)
            r.plain.Box({x - 1.38f + f * 0.25f, kRoomY - 0.3f, 1.6f}, {0.12f, 0.3f, 1.8f}, radiator);
        for (float z : {0.85f, 2.35f})
            r.plain.Box({x, kRoomY - 0.3f, z}, {3.0f, 0.12f, 0.12f}, radiator);
    }
}

void Walls(BoardRoom& r)
{
    // On the -y wall: a map, the door in its frame, the cork board.
    const Colour frame = {0.7f, 0.55f, 0.45f, 0};
    OnWallQuad(r.details, WallMinusY, -9, 4.6f, 7.6f, 4.8f, 0.04f, kWhite,
               Detail(QuelforPictures::MapRegion));
    // The door stands before the skirting and the rail, its frame a little before the door.
    OnWallQuad(r.details, WallMinusY, 4, 0, 8.4f, 4, 0.105f, kWhite, Detail(QuelforPictures::DoorRegion));
    OnWallBox(r.wood, WallMinusY, 4 - 2.15f, 0, 8.7f, 0.3f, 0.16f, frame);
    OnWallBox(r.wood, WallMinusY, 4 + 2.15f, 0, 8.7f, 0.3f, 0.16f, frame);
    OnWallBox(r.wood, WallMinusY, 4, 8.4f, 8.7f, 4.6f, 0.16f, frame);
    OnWallQuad(r.details, WallMinusY, 13, 4.5f, 7.5f, 6, 0.05f, kWhite,
               Detail(QuelforPictures::PinboardRegion));
}

void Furniture(BoardRoom& r)
{
    const Colour table = {1, 1, 1, 0}, beech = {1.35f, 1.2f, 1.0f, 0}, steel = {0.6f, 0.6f, 0.62f, 0};
    r.wood.Box({0, 0, 3.0f}, {16, 5, 0.3f}, table);
    for (float x : {-7.4f, 7.4f})
        for (float y : {-2.1f, 2.1f})
            r.wood.Box({x, y, 1.45f}, {0.4f, 0.4f, 2.9f}, table);
    for (int i = 0; i < 5; ++i)
        for (float side : {-1.0f, 1.0f})
        {
            const float x = -6.0f + i * 3.0f, y = side * 4.0f;
            r.wood.Box({x, y, 1.8f}, {1.8f, 1.8f, 0.25f}, beech);
            r.wood.Box({x, y + side * 0.8f, 3.2f}, {1.8f, 0.25f, 2.6f}, beech);
            r.plain.Cylinder({x, y, 0}, 0.15f, 1.7f, 8, steel);
            r.plain.Cylinder({x, y, 0}, 0.6f, 0.08f, 12, steel);
        }
    // Lamps over the table: a cord and a glowing shade each.
    for (float x : {-5.0f, 5.0f})
    {
        r.plain.Cylinder({x, 0, 9.0f}, 0.05f, 3.0f, 6, {0.1f, 0.1f, 0.1f, 0});
        r.plain.Cylinder({x, 0, 8.4f}, 1.0f, 0.6f, 20, {1.0f, 0.85f, 0.6f, 1});
    }
    // On the table, clear of the sculpture: books in two stacks, loose sheets, a mug.
    const Colour covers[5] = {{0.55f, 0.12f, 0.1f, 0},
                              {0.15f, 0.25f, 0.5f, 0},
                              {0.2f, 0.42f, 0.25f, 0},
                              {0.75f, 0.6f, 0.25f, 0},
                              {0.3f, 0.3f, 0.32f, 0}};
    float z = 3.15f;
    for (int b = 0; b < 3; ++b)
    {
        const float h = 0.18f + 0.05f * (b % 2);
        r.plain.Box({-6.3f + 0.06f * b, -1.2f, z + h / 2}, {1.0f - 0.08f * b, 1.3f - 0.1f * b, h}, covers[b]);
        z += h;
    }
    z = 3.15f;
    for (int b = 0; b < 2; ++b)
    {
        const float h = 0.22f;
        r.plain.Box({5.9f, 1.1f, z + h / 2}, {1.3f, 0.95f, h}, covers[3 + b]);
        z += h;
    }
    const Colour sheet = {0.92f, 0.92f, 0.88f, 0};
    r.plain.Box({-3.6f, 1.4f, 3.155f}, {0.85f, 1.15f, 0.01f}, sheet);
    r.plain.Box({3.8f, -1.5f, 3.155f}, {0.85f, 1.15f, 0.01f}, sheet);
    r.plain.Box({4.5f, -1.2f, 3.165f}, {0.85f, 1.15f, 0.01f}, sheet);
    r.plain.Cylinder({-4.8f, 1.6f, 3.15f}, 0.22f, 0.5f, 14, {0.85f, 0.3f, 0.15f, 0});
}

void SculptureOf(BoardRoom& r)
{
    r.sculpture.Torus({0, 0, 0}, 1.6f, 0.35f, 40, 16, {0.85f, 0.45f, 0.2f, 0});
    r.sculpture.Torus({0, 0, 0}, 0.9f, 0.2f, 30, 12, {0.2f, 0.55f, 0.8f, 0});
}

} // namespace

std::string TavleromLibrary()
{
    BoardRoom r;
    Shell(r);
    Board(r);
    Windows(r);
    Walls(r);
    Furniture(r);
    SculptureOf(r);
    return Authoring::WynWriter()
        .Geometry("tgroom_walls", r.walls.ToZeb())
        .Geometry("tgroom_floor", r.floor.ToZeb())
        .Geometry("tgroom_ceiling", r.ceiling.ToZeb())
        .Geometry("tgroom_wood", r.wood.ToZeb())
        .Geometry("tgroom_board", r.board.ToZeb())
        .Geometry("tgroom_details", r.details.ToZeb())
        .Geometry("tgroom_plain", r.plain.ToZeb())
        .Geometry("tgroom_sculpture", r.sculpture.ToZeb())
        .Bytes();
}

std::string TavleromScene()
{
    // The sculpture turns a full circle every 12 seconds about z and tumbles slowly about x. Each picture
    // comes with a material of its own; nearer things first: the sculpture, the furniture, the things on
    // the walls, then the room behind them.
    auto material = [](const std::string& id, const std::string& picture)
    { return "  <material id=\"" + id + "\"><diffuse tex=\"" + picture + "\"/></material>\n"; };
    auto draw = [](const std::string& material, const std::string& geometry)
    {
        return "    <apply_material id=\"" + material + "\"><draw_geometry id=\"" + geometry +
               "\"/></apply_material>\n";
    };
    return "<wynml>\n"
           "  <import desc=\"tgroom.wyn\"/>\n" +
           material("tgroom_walls_material", "tgroom/wall.jpg") +
           material("tgroom_floor_material", "tgroom/oakfloor.jpg") +
           material("tgroom_ceiling_material", "tgroom/ceiling.jpg") +
           material("tgroom_wood_material", "tgroom/walnut.jpg") +
           material("tgroom_board_material", "tgroom/board.png") +
           material("tgroom_details_material", "tgroom/details.png") +
           "  <linear_controller id=\"tgroom_spin\" components=\"4\">\n"
           "    <key time=\"0\" value=\"0, 0, 1, 0\"/>\n"
           "    <key time=\"1200\" value=\"0, 0, 1, 36000\"/>\n"
           "  </linear_controller>\n"
           "  <linear_controller id=\"tgroom_tumble\" components=\"4\">\n"
           "    <key time=\"0\" value=\"1, 0, 0, 0\"/>\n"
           "    <key time=\"1200\" value=\"1, 0, 0, 10800\"/>\n"
           "  </linear_controller>\n"
           "  <name value=\"tgroom\">\n"
           "    <translate value=\"(0, 0, 5.6)\">\n"
           "      <rotate value=\"tgroom_spin\">\n"
           "        <rotate value=\"tgroom_tumble\">\n"
           "          <draw_geometry id=\"tgroom_sculpture\"/>\n"
           "        </rotate>\n"
           "      </rotate>\n"
           "    </translate>\n" +
           draw("tgroom_wood_material", "tgroom_wood") + "    <draw_geometry id=\"tgroom_plain\"/>\n" +
           draw("tgroom_details_material", "tgroom_details") + draw("tgroom_board_material", "tgroom_board") +
           draw("tgroom_walls_material", "tgroom_walls") + draw("tgroom_floor_material", "tgroom_floor") +
           draw("tgroom_ceiling_material", "tgroom_ceiling") +
           "  </name>\n"
           "</wynml>\n";
}

std::vector<PlacedCube> CubeRoomCubes()
{
    std::vector<PlacedCube> cubes = {{TallCubeCentre, TallCubeSize, {0.85f, 0.25f, 0.15f, 0}}};
    const Colour palette[5] = {{0.9f, 0.55f, 0.2f, 0},
                               {0.25f, 0.5f, 0.85f, 0},
                               {0.85f, 0.85f, 0.8f, 0},
                               {0.35f, 0.7f, 0.4f, 0},
                               {0.8f, 0.3f, 0.45f, 0}};
    unsigned seed = 7;
    auto next = [&]()
    {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xffff) / 65535.0f;
    };
    int n = 0;
    for (float x = -360; x <= -40; x += 55)
        for (float y = -160; y <= 200; y += 55)
        {
            const float size = 14 + 26 * next();
            const Vec3 c = {x + (next() - 0.5f) * 20, y + (next() - 0.5f) * 20, size / 2};
            // Keep the tall cube's place and the stretch of floor beside its shadow free.
            const bool nearTall =
                std::fabs(c.x - TallCubeCentre.x) < 60 && std::fabs(c.y - TallCubeCentre.y) < 60;
            const bool besideShadow = c.x > -260 && c.x < -110 && c.y > 60 && c.y < 190;
            const bool inShadowPath = c.x > -260 && c.x < -60 && c.y > -40 && c.y < 80;
            if (nearTall || besideShadow || inShadowPath)
                continue;
            cubes.push_back({c, size, palette[n % 5]});
            if (next() < 0.3f)
                cubes.push_back({{c.x, c.y, size + size * 0.35f}, size * 0.7f, palette[(n + 2) % 5]});
            ++n;
        }
    return cubes;
}

std::string CubesLibrary()
{
    // The room's floor, walls and ceiling each laid with a picture of its own by the room's program.
    Mesh floor, walls, ceiling, glossy, floating;
    const Vec3 centre = {-200, 20, 150}, size = {440, 440, 300};
    const Colour room = {0.95f, 0.9f, 0.85f, 0};
    floor.Box(centre, size, room, true, Mesh::MinusZ);
    walls.Box(centre, size, room, true, Mesh::PlusX | Mesh::MinusX | Mesh::PlusY | Mesh::MinusY);
    ceiling.Box(centre, size, room, true, Mesh::PlusZ);
    for (const PlacedCube& cube : CubeRoomCubes())
        glossy.Box(cube.centre, {cube.size, cube.size, cube.size}, cube.colour);
    floating.Box({0, 0, 0}, {22, 22, 22}, {0.95f, 0.95f, 0.9f, 0});
    return Authoring::WynWriter()
        .Geometry("cubes_floor", floor.ToZeb())
        .Geometry("cubes_walls", walls.ToZeb())
        .Geometry("cubes_ceiling", ceiling.ToZeb())
        .Geometry("cubes_glossy", glossy.ToZeb())
        .Geometry("cubes_floating", floating.ToZeb())
        .Bytes();
}

std::string CubesScene()
{
    // Six cubes circle above the others, each spinning, on EffectTime.
    std::string controllers, nodes;
    for (int k = 0; k < 6; ++k)
    {
        const std::string path = "cubes_orbit" + std::to_string(k), spin = "cubes_spin" + std::to_string(k);
        controllers += "  <linear_controller id=\"" + path + "\" components=\"3\">\n";
        for (int step = 0; step <= 240; ++step)
        {
            const float t = step * 0.5f;
            const float a = 2 * Pi * k / 6 + t * 0.4f;
            const Vec3 p = {-220 + 70 * std::cos(a), -60 + 70 * std::sin(a),
                            150 + 25 * std::sin(t * 1.3f + static_cast<float>(k))};
            controllers += "    <key time=\"" + Number(t) + "\" value=\"" + Triple(p) + "\"/>\n";
        }
        controllers += "  </linear_controller>\n";
        controllers += "  <linear_controller id=\"" + spin +
                       "\" components=\"4\">\n"
                       "    <key time=\"0\" value=\"" +
                       Triple(Normalised({1, static_cast<float>(k) - 2.5f, 1})) +
                       ", 0\"/>\n    <key time=\"120\" value=\"" +
                       Triple(Normalised({1, static_cast<float>(k) - 2.5f, 1})) + ", " +
                       Number(7200.0f + 900.0f * static_cast<float>(k)) + "\"/>\n  </linear_controller>\n";
        nodes += "    <translate value=\"" + path + "\"><rotate value=\"" + spin +
                 "\"><draw_geometry id=\"cubes_floating\"/></rotate></translate>\n";
    }
    auto room = [](const std::string& part)
    {
        return "    <apply_material id=\"cubes_" + part + "_material\"><draw_geometry id=\"cubes_" + part +
               "\"/></apply_material>\n";
    };
    return "<wynml>\n  <import desc=\"cubestuff.wyn\"/>\n"
           "  <material id=\"cubes_floor_material\"><program desc=\"cuberoom.cg\"/><diffuse "
           "tex=\"cuberoom/terrazzo.jpg\"/></material>\n"
           "  <material id=\"cubes_walls_material\"><program desc=\"cuberoom.cg\"/><diffuse "
           "tex=\"cuberoom/concrete.jpg\"/></material>\n"
           "  <material id=\"cubes_ceiling_material\"><program desc=\"cuberoom.cg\"/><diffuse "
           "tex=\"cuberoom/concrete.jpg\"/></material>\n"
           "  <material id=\"cubes_glossy_material\"><program desc=\"cubesSpec.cg\"/></material>\n" +
           controllers +
           // The room comes last: drawn after the cubes, its pixels hidden behind them fail the depth test
           // before they are shaded.
           "  <name value=\"cubes\">\n"
           "    <apply_material id=\"cubes_glossy_material\"><draw_geometry "
           "id=\"cubes_glossy\"/></apply_material>\n" +
           nodes + room("floor") + room("walls") + room("ceiling") + "  </name>\n</wynml>\n";
}

} // namespace QuelforScenes
