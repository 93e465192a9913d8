// The cube room from the built archive on the headless device, with R32F and RGBA8 shadow maps: the floor
// behind the tall cube (seen from the light) darker than the floor beside its shadow; lit cube tops of one
// even colour; walls and floor that hold still under a sub-pixel move; the floating cubes moving with
// EffectTime and the same picture twice for one time; the stacks kept and the map unlocked; the programs
// with the parameters the part feeds; a missing scene named by the constructor.
#include "PartFixture.h"

#include "demos/quelfor/Cubes.h"
#include "korvan/graphics/Program.h"
#include "korvan2utils/resources/Resource.h"
#include "tools/quelfor-scenes/Meshes.h"

using namespace Korvan;
using namespace Korvan::Utils;
using namespace DemoTest;

namespace
{

class CubesTest : public PartFixture, public ::testing::WithParamInterface<Graphics::PixelFormat>
{
protected:
    std::vector<Pixel> Render(Cubes* part)
    {
        return Frame(0.0, [&](State* s) { part->Render(s); });
    }
};

int Brightness(const Pixel& p)
{
    return p[0] + p[1] + p[2];
}

} // namespace

TEST_P(CubesTest, FloorBehindTheTallCubeLiesInItsShadow)
{
    Managed<Cubes> part(new Cubes(app, GetParam()));
    EXPECT_EQ(GetParam(), part->GetShadowFormat());
    // Above the floor beyond the tall cube, looking straight down.
    SetCamera("Camera", -185, 70, 250, 0, 270, 70);
    SetProbe("EffectTime", 1.0f);
    const std::vector<Pixel> picture = Render(part.Get());
    // The light at (48.5, 22.1, 237.5) throws the cube's shadow along -x: the floor at x = -185 on the
    // cube's line lies in it, the floor 100 units aside does not.
    const QuelforScenes::Vec3 tall = QuelforScenes::TallCubeCentre;
    const Pixel shadowed = Seen(picture, -185, tall.y, 0);
    const Pixel open = Seen(picture, -185, tall.y + 100, 0);
    EXPECT_GT(Brightness(open), Brightness(shadowed) * 3 / 2 + 20)
        << Brightness(open) << " " << Brightness(shadowed);
    EXPECT_GT(Brightness(shadowed), 0);
}

// The lamp lights the tops of these glossy cubes (of QuelforScenes::CubeRoomCubes), far from it and near,
// each wholly: each top reads one even colour, its brightness changing only slowly with the lamp's fall-off,
// not in stripes where the shadow map's texels shadow the very surface they were drawn from.
TEST_P(CubesTest, LitCubeTopsReadOneEvenColour)
{
    Managed<Cubes> part(new Cubes(app, GetParam()));
    SetProbe("EffectTime", 1.0f);
    const std::vector<QuelforScenes::PlacedCube> cubes = QuelforScenes::CubeRoomCubes();
    for (size_t index : {7u, 10u, 14u, 17u, 24u})
    {
        const QuelforScenes::PlacedCube& cube = cubes.at(index);
        const float top = cube.centre.z + cube.size / 2;
        SCOPED_TRACE("the cube at " + std::to_string(cube.centre.x) + ", " + std::to_string(cube.centre.y));
        SetCamera("Camera", cube.centre.x, cube.centre.y, top + 40, 0, 270, 60);
        const std::vector<Pixel> picture = Render(part.Get());
        // Samples over the middle of the top, about a pixel apart, row by row.
        int lowest = 765, highest = 0, step = 0, sum = 0, count = 0;
        for (int j = -15; j <= 15; ++j)
        {
            int before = -1;
            for (int i = -15; i <= 15; ++i)
            {
                const int b = Brightness(Seen(picture, cube.centre.x + i * 0.02f * cube.size,
                                              cube.centre.y + j * 0.02f * cube.size, top));
                lowest = std::min(lowest, b);
                highest = std::max(highest, b);
                if (before >= 0)
                    step = std::max(step, std::abs(b - before));
                before = b;
                sum += b;
                ++count;
            }
        }
        // Lit: a top in the shadow reads 45.
        EXPECT_GT(sum / count, 120);
        EXPECT_LE(highest - lowest, 36);
        EXPECT_LE(step, 12);
    }
}

// A move of the camera by a little more than half a pixel moves the picture of the walls and the floor
// by as much: the pictures filtered through their mipmaps and the shadow test holding still, few pixels
// change by more than a little. Point-sampled pictures, joints thinner than a pixel and stripes of the
// shadow map's texels flicker instead.
TEST_P(CubesTest, WallsAndFloorHoldStillUnderASubPixelMove)
{
    Managed<Cubes> part(new Cubes(app, GetParam()));
    SetProbe("EffectTime", 1.0f);
    const struct
    {
        const char* what;
        float x, y, z, turn, pitch, fov, dx, dy;
    } views[] = {
        {"the +y wall up high", -200, 100, 220, 90, 0, 30, 0.45f, 0},
        {"the -y wall up high", -200, -60, 220, 270, 0, 30, 0.45f, 0},
        {"the wall across the room from the lamp", -300, 20, 150, 180, 0, 30, 0, 0.45f},
        {"the floor from above", -185, 125, 290, 0, 270, 20, 0.47f, 0},
    };
    for (const auto& view : views)
    {
        SCOPED_TRACE(view.what);
        SetCamera("Camera", view.x, view.y, view.z, view.turn, view.pitch, view.fov);
        const std::vector<Pixel> here = Render(part.Get());
        SetCamera("Camera", view.x + view.dx, view.y + view.dy, view.z, view.turn, view.pitch, view.fov);
        const std::vector<Pixel> moved = Render(part.Get());
        // The middle of the picture, where neither edges of cubes nor their shadows lie.
        int changed = 0, count = 0;
        for (int y = kHeight / 4; y < kHeight * 3 / 4; ++y)
            for (int x = kWidth / 4; x < kWidth * 3 / 4; ++x)
            {
                const Pixel a = At(here, x, y), b = At(moved, x, y);
                if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30)
                    ++changed;
                ++count;
            }
        EXPECT_LT(changed, count / 50) << changed << " of " << count;
    }
}

TEST_P(CubesTest, FloatingCubesMoveWithEffectTime)
{
    Managed<Cubes> part(new Cubes(app, GetParam()));
    SetCamera("Camera", -400, -180, 160, 320, 338, 70);
    SetProbe("EffectTime", 2.0f);
    const std::vector<Pixel> a = Render(part.Get());
    const std::vector<Pixel> again = Render(part.Get());
    EXPECT_EQ(a, again);
    EXPECT_EQ(kWidth * kHeight, Lit(a, 0));
    SetProbe("EffectTime", 3.0f);
    const std::vector<Pixel> b = Render(part.Get());
    int moved = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(Brightness(a[i]) - Brightness(b[i])) > 12)
            ++moved;
    EXPECT_GT(moved, 30);
    EXPECT_LT(moved, kWidth * kHeight / 2);
}

// The part sets no cull mode of its own: under the caller's None or Back the room's walls and the cubes fill
// the picture, and the caller's mode is left as it was.
TEST_P(CubesTest, TheCallersCullModeIsKept)
{
    Managed<Cubes> part(new Cubes(app, GetParam()));
    SetCamera("Camera", -390, -190, 155, 323, 339, 70);
    SetProbe("EffectTime", 12.0f);
    State* state = app->GetState();
    for (Graphics::CullFace cull : {Graphics::CullFaceNone, Graphics::CullFaceBack})
    {
        state->RasterizerState.Peek().cullFace = cull;
        EXPECT_EQ(kWidth * kHeight, Lit(Render(part.Get()), 0));
        EXPECT_EQ(cull, state->RasterizerState.Peek().cullFace);
    }
    state->RasterizerState.Peek().cullFace = Graphics::CullFaceNone;
}

INSTANTIATE_TEST_SUITE_P(ShadowMaps, CubesTest,
                         ::testing::Values(Graphics::PixelFormatR32F, Graphics::PixelFormatRGBA8));

TEST_F(PartFixture, CubesProgramsHaveTheParametersThePartFeeds)
{
    for (const char* file : {"cubes.cg", "cubesSpec.cg", "cuberoom.cg"})
    {
        Resource<Graphics::Program, ResourceTypeProgram> program(file);
        for (const char* name : {"WorldViewProjection", "World", "ShadowMatrix", "LightPosition",
                                 "ReflectionMap", "SpecularMap"})
        {
            Graphics::Parameter* parameter = program.Get()->GetParameter(String(name));
            EXPECT_TRUE(parameter != nullptr && parameter->IsValid()) << file << " " << name;
        }
    }
    // The glossy cubes take the eye from the inverse view, as the part sets no camera position.
    Resource<Graphics::Program, ResourceTypeProgram> glossy("cubesSpec.cg");
    EXPECT_TRUE(glossy.Get()->GetParameter(String("ViewInverse"))->IsValid());
    Resource<Graphics::Program, ResourceTypeProgram> room("cuberoom.cg");
    EXPECT_TRUE(room.Get()->GetParameter(String("DiffuseMap"))->IsValid());
}

TEST_F(DemoFixture, CubesWithoutItsSceneNamesItInTheConstructorsException)
{
    Start(160, 90);
    const std::string message = MessageOf([&] { Managed<Cubes> part(new Cubes(app)); });
    EXPECT_EQ(0u, message.find("Descriptor 'cubestuff.wynml' could not be converted to an object"))
        << message;
}

// The scene's program nodes hold handles on the resource proxy that caches the scene: the proxy still goes
// with its application, and the next application's part draws with a proxy and programs of its own.
TEST_P(CubesTest, TheResourceProxyGoesWithItsApplication)
{
    Render(Managed<Cubes>(new Cubes(app, GetParam())).Get());
    framebuffer.reset();
    delete app;
    app = nullptr;
    EXPECT_EQ("No global ResourceProxy set", MessageOf([] { ResourceProxy::GetGlobal(); }));

    SetUp();
    EXPECT_EQ(app->GetResourceProxy(), ResourceProxy::GetGlobal());
    Managed<Cubes> part(new Cubes(app, GetParam()));
    SetCamera("Camera", -400, -180, 160, 320, 338, 70);
    SetProbe("EffectTime", 2.0f);
    EXPECT_EQ(kWidth * kHeight, Lit(Render(part.Get()), 0));
}
