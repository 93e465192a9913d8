// The cube room from the built archive on the headless device, with R32F and RGBA8 shadow maps: the floor
// behind the tall cube (seen from the light) darker than the floor beside its shadow; the floating cubes
// moving with EffectTime and the same picture twice for one time; the stacks kept and the map unlocked;
// the programs with the parameters the part feeds; a missing scene named by the constructor.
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

    // The pixel of a world point in the last frame's camera.
    Pixel Seen(const std::vector<Pixel>& picture, float x, float y, float z)
    {
        State* state = app->GetState();
        const Math::Matrix4 viewProjection = state->Projection.Peek() * state->View.Peek();
        const Math::Vector4t<float> clip = viewProjection.Transform(Math::Vector4t<float>(x, y, z, 1));
        const int px = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
        const int py = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * kHeight);
        EXPECT_TRUE(px >= 0 && px < kWidth && py >= 0 && py < kHeight) << x << ", " << y;
        return At(picture, std::min(std::max(px, 0), kWidth - 1), std::min(std::max(py, 0), kHeight - 1));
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

// The lit pass leaves out the faces turned away from the camera on a rasterizer state of its own: the
// caller's cull mode is left as it was, and the room's walls and the cubes still fill the picture.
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
