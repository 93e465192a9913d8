// The corridor from the built archive on the headless device: the floor under each lamp in that lamp's
// colour, the warm lamp walking away with EffectTime; the lights collected once each; the stacks kept. With
// one light only, the second entry of the arrays reaches the program as black. A missing scene is named by
// the constructor.
#include "PartFixture.h"

#include "demos/quelfor/Corridor.h"
#include "korvan/graphics/Program.h"
#include "korvan2utils/resources/Resource.h"
#include "tools/quelfor-scenes/Meshes.h"

using namespace Korvan;
using namespace Korvan::Utils;
using namespace DemoTest;

namespace
{

class CorridorTest : public PartFixture
{
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        // At the corridor's start, looking down its length.
        SetCamera("Camera", 3, 0, 5, 0, 350, 70);
    }

    std::vector<Pixel> Render(Corridor* part, float effectTime)
    {
        SetProbe("EffectTime", effectTime);
        return Frame(0.0, [&](State* s) { part->Render(s); });
    }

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

} // namespace

TEST_F(CorridorTest, FloorUnderEachLampTakesItsColourAndTheWarmOneWalks)
{
    Managed<Corridor> part(new Corridor());
    const std::vector<Pixel> start = Render(part.Get(), 0.0f);
    ASSERT_EQ(2, part->GetLightCount());
    // The warm lamp starts at x = 20, the cold one hangs at x = 150.
    EXPECT_NEAR(20.0f, part->GetLightPosition(0).x, 0.01f);
    EXPECT_NEAR(150.0f, part->GetLightPosition(1).x, 0.01f);
    EXPECT_GT(part->GetLightColour(0).x, part->GetLightColour(0).z);
    const Pixel warm = Seen(start, 20, -3.5f, 0);
    const Pixel cold = Seen(start, 146, -3.5f, 0);
    EXPECT_GT(warm[0], warm[2] + 20);
    EXPECT_GT(cold[2], cold[0] + 10);

    // Eight seconds on the warm lamp is half way down the corridor: the floor at x = 20 darkens, the floor
    // at x = 120 lights up.
    const QuelforScenes::Vec3 later = QuelforScenes::CorridorWarmLamp(8.0f);
    const std::vector<Pixel> moved = Render(part.Get(), 8.0f);
    EXPECT_NEAR(later.x, part->GetLightPosition(0).x, 0.5f);
    EXPECT_EQ(2, part->GetLightCount());
    const Pixel left = Seen(moved, 20, -3.5f, 0);
    EXPECT_LT(left[0] + left[1] + left[2], warm[0] + warm[1] + warm[2] - 60);
    const Pixel there = Seen(moved, later.x, -3.5f, 0);
    EXPECT_GT(there[0], Seen(start, later.x, -3.5f, 0)[0] + 20);
}

TEST_F(PartFixture, CorridorProgramHasTheParametersThePartFeeds)
{
    Resource<Graphics::Program, ResourceTypeProgram> program("corridor/corridor.cg");
    for (const char* name : {"WorldViewProjection", "World", "CameraPosition", "LightPositions",
                             "LightColors", "DiffuseMap", "NormalMap", "ReflectionMap"})
        EXPECT_TRUE(program.Get()->GetParameter(String(name))->IsValid()) << name;
}

// A quad before the camera and one light; the program shows the second light's colour.
TEST_F(DemoFixture, CorridorWithOneLightGivesTheSecondAsBlack)
{
    files->files["corridor/gra.png"] = UniformPng(4, 4, {128, 128, 128, 255});
    files->files["corridor/lamp-nm.jpg"] = UniformPng(4, 4, {128, 128, 255, 255});
    files->files["corridor/corridor.cg"] = Text(R"(
float4x4 WorldViewProjection;
float4 ScreenSpaceConformOffset;
float4 ViewportConformFactor;
float3 LightColors[2];
struct VsIn { float4 position : K_POSITION; };
struct VsOut { float4 position : POSITION; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    float4 p = mul(WorldViewProjection, float4(i.position.xyz, 1.0));
    o.position = p * ViewportConformFactor + ScreenSpaceConformOffset * p.w;
    return o;
}
float4 psMain(VsOut i) : COLOR { return float4(LightColors[1] + float3(0.0, 0.25, 0.0), 1.0); }
)");
    files->files["corridor/corridor.dae"] = Text(
        "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
        "version=\"1.4.1\">"
        "<library_lights><light id=\"L\"><technique_common><point><color>1 1 "
        "1</color></point></technique_common>"
        "</light></library_lights><library_geometries><geometry id=\"g\"><mesh><source id=\"p\"><float_array "
        "id=\"pa\" count=\"12\">10 -50 -50 10 50 -50 10 50 50 10 -50 "
        "50</float_array><technique_common><accessor "
        "source=\"#pa\" count=\"4\" stride=\"3\"/></technique_common></source><source id=\"n\"><float_array "
        "id=\"na\" "
        "count=\"3\">-1 0 0</float_array><technique_common><accessor source=\"#na\" count=\"1\" "
        "stride=\"3\"/>"
        "</technique_common></source><vertices id=\"v\"><input semantic=\"POSITION\" "
        "source=\"#p\"/></vertices>"
        "<triangles count=\"2\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><input "
        "semantic=\"NORMAL\" "
        "source=\"#n\" offset=\"1\"/><p>0 0 1 0 2 0 0 0 2 0 3 0</p></triangles></mesh></geometry>"
        "</library_geometries><library_visual_scenes><visual_scene id=\"s\"><node><instance_light "
        "url=\"#L\"/>"
        "</node><node><instance_geometry "
        "url=\"#g\"/></node></visual_scene></library_visual_scenes></COLLADA>");
    Start(160, 90);
    Managed<Corridor> part(new Corridor());
    ProbeValue<float>("Camera.Position.x").SetValue(0);
    ProbeValue<float>("Camera.Position.y").SetValue(0);
    ProbeValue<float>("Camera.Position.z").SetValue(0);
    ProbeValue<float>("Camera.Turn").SetValue(0);
    ProbeValue<float>("Camera.Pitch").SetValue(0);
    ProbeValue<float>("Camera.Fov").SetValue(60);
    State* state = app->GetState();
    Framebuffer target(160, 90, 0, Graphics::PixelFormatRGBA8, true, false);
    target.Lock();
    target.Clear(7, 0, 0, 0, 0, 1.0f, 0);
    state->Framebuffer.Push(&target);
    // Twice: the first frame meets the light after nothing, the second hands it on.
    part->Render(state);
    part->Render(state);
    state->Framebuffer.Pop();
    ASSERT_EQ(1, part->GetLightCount());
    Graphics::Texture2D* texture = target.BindAsTexture();
    const std::vector<uint32_t> argb = EngineDrawing::Read(app->GetGraphicsDevice(), texture->GetSurface(0));
    target.UnbindAsTexture();
    target.Unlock();
    const uint32_t middle = argb[45 * 160 + 80];
    EXPECT_EQ(0u, middle >> 16 & 0xFF);
    EXPECT_NEAR(64, static_cast<int>(middle >> 8 & 0xFF), 1);
    EXPECT_EQ(0u, middle & 0xFF);
}

TEST_F(DemoFixture, CorridorWithoutItsSceneNamesItInTheConstructorsException)
{
    Start(160, 90);
    const std::string message = MessageOf([&] { Managed<Corridor> part(new Corridor()); });
    EXPECT_EQ(
        0u,
        message.find("Descriptor 'corridor/corridor.dae{Path=corridor}' could not be converted to an object"))
        << message;
}
