// The balls part from the built archive on the headless device: the surface drawn where its balls are, its
// vertex count reported, moving with EffectTime; the bowl in "Balls.BowlDiffuse"; the ice block adding light
// to what lies behind it; balls outside the field dropped; the stacks kept and the cull mode left at back
// faces; every program with the parameters the part feeds; a missing scene named by the constructor.
#include "PartFixture.h"

#include "demos/quelfor/Balls.h"
#include "korvan/graphics/Program.h"
#include "korvan2utils/resources/Resource.h"
#include "tools/quelfor-scenes/Meshes.h"

using namespace Korvan;
using namespace Korvan::Utils;
using namespace DemoTest;

namespace
{

class BallsTest : public PartFixture
{
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        // In front of the table, looking along +y and down at the bowl.
        SetCamera("Camera", 33, -150, 15, 270, 335, 50);
        SetColour("Balls.BowlDiffuse", 0.9f, 0.9f, 0.85f);
        SetColour("Balls.BlockDiffuse", 0.5f, 0.7f, 1.0f);
        SetProbe("EffectTime", 2.0f);
    }

    static void SetColour(const std::string& name, float r, float g, float b)
    {
        SetProbe(name + ".x", r);
        SetProbe(name + ".y", g);
        SetProbe(name + ".z", b);
    }

    std::vector<Pixel> Render(Balls* part)
    {
        return Frame(0.0, [&](State* s) { part->Render(s); });
    }
};

int Brightness(const Pixel& p)
{
    return p[0] + p[1] + p[2];
}

} // namespace

TEST_F(BallsTest, SurfaceWhereItsBallsAreMovingWithEffectTime)
{
    Managed<Balls> part(new Balls(app));
    const std::vector<Pixel> first = Render(part.Get());
    const int vertices = ProbeValue<int>("Balls.MetaballsVC").GetValue();
    EXPECT_GT(vertices, 1000);
    EXPECT_EQ(part->GetField().GetVertexCount(), vertices);
    EXPECT_EQ(Graphics::CullFaceBack, app->GetState()->RasterizerState.Peek().cullFace);
    EXPECT_EQ(kWidth * kHeight, Lit(first, 0)) << "the sky, the table and the bowl fill the view";

    SetProbe("EffectTime", 3.5f);
    const std::vector<Pixel> later = Render(part.Get());
    int moved = 0;
    for (size_t i = 0; i < first.size(); ++i)
        if (std::abs(Brightness(first[i]) - Brightness(later[i])) > 12)
            ++moved;
    EXPECT_GT(moved, 50);
    EXPECT_LT(moved, kWidth * kHeight / 3);
}

// Seen from straight above, the surface's metal covers the middle of every ball.
TEST_F(BallsTest, SurfaceLiesWhereTheBallsAre)
{
    Managed<Balls> part(new Balls(app));
    SetCamera("Camera", 33, -45, 60, 0, 270, 60);
    for (float time : {0.0f, 7.25f})
    {
        SetProbe("EffectTime", time);
        SetColour("Balls.BowlDiffuse", 0.1f, 0.1f, 0.9f);
        const std::vector<Pixel> picture = Render(part.Get());
        State* state = app->GetState();
        const Math::Matrix4 viewProjection = state->Projection.Peek() * state->View.Peek();
        for (int b = 0; b < 12; ++b)
        {
            const QuelforScenes::Vec3 c = QuelforScenes::BallCentre(b, time);
            const Math::Vector4t<float> clip =
                viewProjection.Transform(Math::Vector4t<float>(c.x, c.y, c.z, 1));
            const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
            const int y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * kHeight);
            ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << "ball " << b;
            const Pixel p = At(picture, x, y);
            // Gold against the blue bowl, whose red is low.
            EXPECT_GT(p[0], 70) << "ball " << b << " at time " << time;
            EXPECT_GT(p[0], p[2]) << "ball " << b << " at time " << time;
        }
    }
}

TEST_F(BallsTest, BowlFollowsItsColourProbe)
{
    Managed<Balls> part(new Balls(app));
    // Close to the bowl's outside, below its rim: the bowl fills the middle of the picture.
    SetCamera("Camera", 33, -110, -45, 270, 0, 30);
    SetColour("Balls.BowlDiffuse", 1.0f, 0.1f, 0.1f);
    const Pixel red = At(Render(part.Get()), kWidth / 2, kHeight / 2);
    SetColour("Balls.BowlDiffuse", 0.1f, 0.1f, 1.0f);
    const Pixel blue = At(Render(part.Get()), kWidth / 2, kHeight / 2);
    EXPECT_GT(red[0], red[2] + 40);
    EXPECT_GT(blue[2], blue[0] + 40);
}

// The sky map's longitude wraps behind -y: on the bowl's front, where its normals and the views they mirror
// turn from +x to -x, both of its lookups cross the wrap. Through the show's cameras across the section, the
// bowl changes smoothly across that line: along each row, no pixel near it stands out from the line through
// its neighbours two to either side. The show's cameras see that side of the bowl now and then; two
// cameras before it, one above the table and one level with the bowl, see it in the show's light.
TEST_F(BallsTest, TheBowlShowsNoSeamWhereTheSkyLookupWraps)
{
    Managed<Balls> part(new Balls(app));
    struct View
    {
        double seconds;
        bool own;
        float x, y, z, turn, pitch, fov;
    };
    std::vector<View> views = {{180.0, true, 33, -150, 15, 270, 335, 50},
                               {190.0, true, 33, -110, -45, 270, 0, 30}};
    for (double seconds = 166.0; seconds < 205.0; seconds += 2.0)
        views.push_back({seconds, false, 0, 0, 0, 0, 0, 0});
    int frames = 0;
    for (const View& view : views)
    {
        const double seconds = view.seconds;
        ASSERT_EQ(6, ShowAt(seconds)) << seconds;
        if (view.own)
            SetCamera("Camera", view.x, view.y, view.z, view.turn, view.pitch, view.fov);
        const std::vector<Pixel> picture = Frame(seconds, [&](State* s) { part->Render(s); });
        State* state = app->GetState();
        const Math::Matrix4 viewProjection = state->Projection.Peek() * state->View.Peek();
        const Math::Vector3t<float> eye = state->CameraPosition.Peek();
        // The front of the bowl's outside below its rim, where it faces the camera: far enough inside its
        // outline that the pixels either side are the bowl's too, not what shows beside it.
        int worst = 0, worstX = 0, worstY = 0, seen = 0;
        for (float a = 0.1f; a < 1.5f; a += 0.05f)
        {
            const QuelforScenes::Vec3 c = QuelforScenes::BallsBowlCentre;
            const float r = QuelforScenes::BallsBowlOuter;
            const Math::Vector3t<float> normal(0, -std::cos(a), -std::sin(a));
            const Math::Vector3t<float> point(c.x + r * normal.x, c.y + r * normal.y, c.z + r * normal.z);
            const Math::Vector3t<float> toEye(eye.x - point.x, eye.y - point.y, eye.z - point.z);
            const float facing = (normal.x * toEye.x + normal.y * toEye.y + normal.z * toEye.z) /
                                 std::sqrt(toEye.x * toEye.x + toEye.y * toEye.y + toEye.z * toEye.z);
            if (facing < 0.6f)
                continue;
            const Math::Vector4t<float> clip =
                viewProjection.Transform(Math::Vector4t<float>(point.x, point.y, point.z, 1));
            const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
            const int y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * kHeight);
            if (x < 4 || x >= kWidth - 4 || y < 0 || y >= kHeight)
                continue;
            ++seen;
            for (int dx = -1; dx <= 1; ++dx)
            {
                const Pixel left = At(picture, x + dx - 2, y), here = At(picture, x + dx, y),
                            right = At(picture, x + dx + 2, y);
                for (size_t k = 0; k < 3; ++k)
                {
                    const int off = std::abs(2 * here[k] - left[k] - right[k]);
                    if (off > worst)
                    {
                        worst = off;
                        worstX = x + dx;
                        worstY = y;
                    }
                }
            }
        }
        if (seen < 5)
            continue;
        ++frames;
        EXPECT_LT(worst, 16) << "at " << seconds << " s" << (view.own ? " from before the bowl" : "")
                             << ", pixel " << worstX << ", " << worstY;
    }
    EXPECT_GE(frames, 4);
}

TEST_F(BallsTest, IceBlockAddsLightToWhatLiesBehindIt)
{
    Managed<Balls> part(new Balls(app));
    // The block stands between the camera and the table.
    SetCamera("Camera", 90, -120, -47, 270, 0, 20);
    SetColour("Balls.BlockDiffuse", 0.0f, 0.0f, 0.0f);
    const std::vector<Pixel> dark = Render(part.Get());
    SetColour("Balls.BlockDiffuse", 0.6f, 0.8f, 1.0f);
    const std::vector<Pixel> lit = Render(part.Get());
    const Pixel behind = At(dark, kWidth / 2, kHeight / 2), through = At(lit, kWidth / 2, kHeight / 2);
    EXPECT_GT(Brightness(through), Brightness(behind) + 30);
    // Only added: no channel darker than without the block's colour.
    for (size_t i = 0; i < dark.size(); ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_GE(lit[i][static_cast<size_t>(c)], dark[i][static_cast<size_t>(c)] - 1);
}

TEST_F(BallsTest, ProgramsHaveTheParametersThePartFeeds)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> programs = {
        {"balls/balls_alone.cg",
         {"WorldViewProjection", "World", "CameraPosition", "DiffuseMap", "SpecularMap"}},
        {"balls/balls_bowl.cg",
         {"WorldViewProjection", "CameraPosition", "Diffuse", "DiffuseMap", "SpecularMap"}},
        {"balls/balls_table.cg",
         {"WorldViewProjection", "World", "CameraPosition", "DiffuseMap", "SpecularMap"}},
        {"balls/balls_sky.cg", {"WorldViewProjection", "World", "CameraPosition", "SpecularMap"}},
        {"balls/fluffy.cg", {"WorldViewProjection", "CameraPosition", "Diffuse", "DiffuseMap"}},
        {"balls/balls_iceblock.cg", {"WorldViewProjection", "CameraPosition", "Diffuse", "SpecularMap"}},
        {"shadowmap.cg", {"WorldViewProjection", "ViewportConformFactor", "ScreenSpaceConformOffset"}}};
    for (const auto& entry : programs)
    {
        Resource<Graphics::Program, ResourceTypeProgram> program(entry.first.c_str());
        for (const std::string& name : entry.second)
        {
            Graphics::Parameter* parameter = program.Get()->GetParameter(String(name.c_str()));
            EXPECT_TRUE(parameter != nullptr && parameter->IsValid()) << entry.first << " " << name;
        }
    }
}

TEST_F(DemoFixture, BallsWithoutItsScenesNamesTheFirstInTheConstructorsException)
{
    Start(160, 90);
    const std::string message = MessageOf([&] { Managed<Balls> part(new Balls(app)); });
    EXPECT_EQ(0u,
              message.find("Descriptor 'balls_alone.wynml{Path=balls}' could not be converted to an object"))
        << message;
}
