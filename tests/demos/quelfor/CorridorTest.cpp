// The corridor from the built archive on the headless device: the floor under each lamp in that lamp's
// colour, the lamps travelling and flaring with EffectTime; the lights collected once each; the stacks kept;
// through the show's own cameras and clock, a lit corridor with both lamps in view all through its section.
// With one light only, the second entry of the arrays reaches the program as black. A missing scene is
// named by the constructor.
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
        // At the corridor's start, looking down its length and a little down at the floor.
        SetCamera("Camera", 1, 0, 6, 0, 340, 70);
    }

    std::vector<Pixel> Render(Corridor* part, float effectTime)
    {
        SetProbe("EffectTime", effectTime);
        return Frame(0.0, [&](State* s) { part->Render(s); });
    }

    // Where a world point lands in the last frame's picture; false when it is behind the camera or outside.
    bool Project(const QuelforScenes::Vec3& at, int* px, int* py)
    {
        State* state = app->GetState();
        const Math::Matrix4 viewProjection = state->Projection.Peek() * state->View.Peek();
        const Math::Vector4t<float> clip =
            viewProjection.Transform(Math::Vector4t<float>(at.x, at.y, at.z, 1));
        if (clip.w <= 0)
            return false;
        *px = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
        *py = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * kHeight);
        return *px >= 0 && *px < kWidth && *py >= 0 && *py < kHeight;
    }

    static void ExpectColour(const QuelforScenes::Vec3& expected, const Math::Vector3t<float>& colour,
                             const char* lamp, float time)
    {
        EXPECT_NEAR(expected.x, colour.x, 0.01f) << lamp << " at " << time;
        EXPECT_NEAR(expected.y, colour.y, 0.01f) << lamp << " at " << time;
        EXPECT_NEAR(expected.z, colour.z, 0.01f) << lamp << " at " << time;
    }
};

int Sum(const Pixel& p)
{
    return p[0] + p[1] + p[2];
}

} // namespace

TEST_F(CorridorTest, FloorUnderEachLampTakesItsColourAndTheLampsTravel)
{
    Managed<Corridor> part(new Corridor());
    // Between beats, so that neither lamp flares; then eight seconds on, when both have gone further down
    // the corridor (and swapped places).
    const float early = 0.3f, late = 8.0f;
    const std::vector<Pixel> before = Render(part.Get(), early);
    ASSERT_EQ(2, part->GetLightCount());
    const QuelforScenes::Vec3 warm0 = QuelforScenes::CorridorWarmLamp(early);
    const QuelforScenes::Vec3 cold0 = QuelforScenes::CorridorColdLamp(early);
    // At the start the warm lamp is the near one, the cold one is far down the corridor.
    EXPECT_NEAR(warm0.x, part->GetLightPosition(0).x, 0.1f);
    EXPECT_NEAR(cold0.x, part->GetLightPosition(1).x, 0.1f);
    ASSERT_LT(warm0.x + 20, cold0.x);
    EXPECT_GT(part->GetLightColour(0).x, part->GetLightColour(0).z);
    EXPECT_LT(part->GetLightColour(1).x, part->GetLightColour(1).z);
    const Pixel warm = Seen(before, warm0.x, warm0.y, 0);
    const Pixel cold = Seen(before, cold0.x, cold0.y, 0);
    EXPECT_GT(warm[0], warm[2] + 20);
    EXPECT_GT(cold[2], cold[0] + 10);

    const std::vector<Pixel> after = Render(part.Get(), late);
    EXPECT_EQ(2, part->GetLightCount());
    struct Lamp
    {
        QuelforScenes::Vec3 (*path)(float);
        int channel;
    };
    const Lamp lamps[2] = {{QuelforScenes::CorridorWarmLamp, 0}, {QuelforScenes::CorridorColdLamp, 2}};
    for (int i = 0; i < 2; ++i)
    {
        const QuelforScenes::Vec3 from = lamps[i].path(early), to = lamps[i].path(late);
        ASSERT_GT(to.x, from.x + 15) << i;
        EXPECT_NEAR(to.x, part->GetLightPosition(i).x, 0.1f) << i;
        EXPECT_NEAR(to.y, part->GetLightPosition(i).y, 0.1f) << i;
        EXPECT_NEAR(to.z, part->GetLightPosition(i).z, 0.1f) << i;
        // The floor it has left darkens, the floor it has reached lights up in its colour.
        const int c = lamps[i].channel;
        EXPECT_LT(Seen(after, from.x, from.y, 0)[c] + 40, Seen(before, from.x, from.y, 0)[c]) << i;
        EXPECT_GT(Seen(after, to.x, to.y, 0)[c], Seen(before, to.x, to.y, 0)[c] + 20) << i;
    }
}

TEST_F(CorridorTest, EachLampFlaresOnItsBeats)
{
    Managed<Corridor> part(new Corridor());
    const float beat = 60.0f / 140.0f;
    // On the first beat the warm lamp flares, on the second the cold one; between beats neither does.
    struct Case
    {
        float time;
        bool warmFlares, coldFlares;
    };
    const Case cases[] = {{0.0f, true, false},         {0.7f * beat, false, false}, {beat, false, true},
                          {1.7f * beat, false, false}, {2 * beat, true, false},     {3 * beat, false, true}};
    for (const Case& c : cases)
    {
        Render(part.Get(), c.time);
        ASSERT_EQ(2, part->GetLightCount());
        ExpectColour(QuelforScenes::CorridorWarmColour(c.time), part->GetLightColour(0), "warm", c.time);
        ExpectColour(QuelforScenes::CorridorColdColour(c.time), part->GetLightColour(1), "cold", c.time);
        const float warmFlare = part->GetLightColour(0).x / QuelforScenes::CorridorWarmColour(0.7f * beat).x;
        const float coldFlare = part->GetLightColour(1).z / QuelforScenes::CorridorColdColour(0.7f * beat).z;
        EXPECT_EQ(c.warmFlares, warmFlare > 1.5f) << c.time;
        EXPECT_EQ(c.coldFlares, coldFlare > 1.5f) << c.time;
    }
    // The flare shows on the floor under the lamp.
    const QuelforScenes::Vec3 cold = QuelforScenes::CorridorColdLamp(beat);
    const Pixel flaring = Seen(Render(part.Get(), beat), cold.x, cold.y, 0);
    const Pixel calm = Seen(Render(part.Get(), 1.7f * beat), cold.x, cold.y, 0);
    EXPECT_GT(flaring[2], calm[2] + 15);
}

// The show's own timeline at every second of the corridor's section, through its cameras: most of the
// picture lit, both lamps in view ahead of the camera and shining, the walls showing each lamp's colour
// (on a quarter of a percent of the picture at least: where the camera follows the near lamp closely and the
// far one, 30 units on, lies just beyond the near one's halo, its pool measured 0.4 %).
TEST_F(CorridorTest, TheShowSeesALitCorridorWithBothLampsAllThroughItsSection)
{
    Managed<Corridor> part(new Corridor());
    int frames = 0;
    for (double seconds = 50.5; seconds < 110.0; seconds += 1.0)
    {
        if (ShowAt(seconds) != 3)
            continue;
        ++frames;
        const float effectTime = GetProbe("EffectTime");
        const std::vector<Pixel> picture = Frame(seconds, [&](State* s) { part->Render(s); });
        int lit = 0, warm = 0, cold = 0;
        for (const Pixel& p : picture)
        {
            lit += Sum(p) > 90;
            warm += p[0] > p[2] + 30 && Sum(p) > 90;
            cold += p[2] > p[0] + 30 && Sum(p) > 90;
        }
        const int all = kWidth * kHeight;
        EXPECT_GT(lit, all / 2) << "lit pixels at " << seconds << " s";
        EXPECT_GT(warm, all / 400) << "warm pixels at " << seconds << " s";
        EXPECT_GT(cold, all / 400) << "cold pixels at " << seconds << " s";
        const QuelforScenes::Vec3 lamps[2] = {QuelforScenes::CorridorWarmLamp(effectTime),
                                              QuelforScenes::CorridorColdLamp(effectTime)};
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_NEAR(lamps[i].x, part->GetLightPosition(i).x, 0.1f) << seconds;
            int px = 0, py = 0;
            ASSERT_TRUE(Project(lamps[i], &px, &py)) << "lamp " << i << " out of view at " << seconds << " s";
            const float distance = lamps[i].x - GetProbe("Camera.Position.x");
            EXPECT_GT(distance, 4.0f) << "lamp " << i << " at " << seconds << " s";
            EXPECT_GT(Sum(At(picture, px, py)), 250) << "lamp " << i << " at " << seconds << " s";
        }
    }
    EXPECT_GE(frames, 33);
}

// Through the show's cameras, the posts of the nearest rib wholly in view: their faces towards the camera
// turn away from the lamps ahead, and yet they are lit, not black.
TEST_F(CorridorTest, TheNearestRibsAreLitAllThroughItsSection)
{
    Managed<Corridor> part(new Corridor());
    int frames = 0;
    for (double seconds = 62.5; seconds < 96.0; seconds += 1.0)
    {
        if (ShowAt(seconds) != 3)
            continue;
        ++frames;
        const std::vector<Pixel> picture = Frame(seconds, [&](State* s) { part->Render(s); });
        bool seen = false;
        for (float rib = QuelforScenes::CorridorFirstRib; rib < QuelforScenes::CorridorLength && !seen;
             rib += QuelforScenes::CorridorRibSpacing)
        {
            const float face = rib - QuelforScenes::CorridorRibWidth / 2;
            const float post = QuelforScenes::CorridorWidth / 2 - QuelforScenes::CorridorPostDepth / 2;
            std::vector<std::pair<int, int>> points;
            for (float side : {-1.0f, 1.0f})
                for (float z : {3.0f, 5.5f})
                {
                    int px = 0, py = 0;
                    if (Project({face, side * post, z}, &px, &py))
                        points.push_back({px, py});
                }
            if (points.size() < 4)
                continue;
            seen = true;
            for (const auto& p : points)
                EXPECT_GT(Sum(At(picture, p.first, p.second)), 60)
                    << "the rib at " << rib << " at " << seconds << " s, pixel " << p.first << ", "
                    << p.second;
        }
        EXPECT_TRUE(seen) << "no rib in view at " << seconds << " s";
    }
    EXPECT_GE(frames, 33);
}

// Close above the floor and looking down at it, at a crossing seam of its plates some way behind a lamp: the
// seam shows as a dark band across the picture, and all across the floor, the middle as well as the sides,
// the band lies where the seam lies on the floor (a seam that steps where two parts of the floor meet lies
// beside that line on one of them).
TEST_F(CorridorTest, TheFloorsSeamsRunStraightAcrossIt)
{
    Managed<Corridor> part(new Corridor());
    const float time = 2.0f, plate = QuelforScenes::CorridorPlate;
    const float seam = plate * std::round((QuelforScenes::CorridorWarmLamp(time).x - 8) / plate);
    const float half = QuelforScenes::CorridorWidth / 2;
    for (float y0 = -half + 1.5f; y0 <= half - 1.5f; y0 += 1.5f)
    {
        SetCamera("Camera", seam - 1.5f, y0, 1.2f, 0, 315, 40);
        const std::vector<Pixel> picture = Render(part.Get(), time);
        // Points a little off the seams along the floor, which darken a whole column.
        for (float offset : {-0.55f, -0.35f, -0.15f, 0.15f, 0.35f, 0.55f})
        {
            const float y = y0 + offset;
            int px = 0, py = 0;
            ASSERT_TRUE(Project({seam, y, 0}, &px, &py)) << y;
            // Down the picture's column through that point: the band of rows around the darkest one near it
            // that are darker than halfway between the darkest and the brightest.
            const int reach = 8;
            int darkest = py, brightest = 0;
            for (int row = py - reach; row <= py + reach; ++row)
            {
                if (Sum(At(picture, px, row)) < Sum(At(picture, px, darkest)))
                    darkest = row;
                brightest = std::max(brightest, Sum(At(picture, px, row)));
            }
            const int middle = (Sum(At(picture, px, darkest)) + brightest) / 2;
            int first = darkest, last = darkest;
            while (first > py - reach && Sum(At(picture, px, first - 1)) < middle)
                --first;
            while (last < py + reach && Sum(At(picture, px, last + 1)) < middle)
                ++last;
            EXPECT_GT(brightest, Sum(At(picture, px, darkest)) * 2) << "no seam at y = " << y;
            EXPECT_NEAR(py, (first + last) / 2.0f, 2.0f) << "the seam at x = " << seam << ", y = " << y;
        }
    }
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
    const std::vector<Pixel> pixels = Read(&target);
    target.Unlock();
    const Pixel middle = pixels[45 * 160 + 80];
    EXPECT_EQ(0, middle[0]);
    EXPECT_NEAR(64, middle[1], 1);
    EXPECT_EQ(0, middle[2]);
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
