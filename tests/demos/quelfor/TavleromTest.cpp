// The board room from the built archive on the headless device: two instances draw the same picture for
// the same probes and time, the room fills the picture with the lamps brighter than the walls, the
// sculpture turns with the studio time, the camera's matrices stay on the tops and the stacks are kept;
// the pictures lie upright; a camera of all-zero probes still renders; a missing scene is named by the
// constructor.
#include "PartFixture.h"

#include "demos/quelfor/Tavlerom.h"
#include "korvan/graphics/Program.h"
#include "korvan/math/Matrix4.h"
#include "korvan2utils/resources/Resource.h"

using namespace Korvan;
using namespace Korvan::Utils;
using namespace DemoTest;

namespace
{

class TavleromTest : public PartFixture
{
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        // From a corner of the room towards the table and the board.
        SetCamera("Camera", -16, -10, 7, 340, 350, 70);
    }

    std::vector<Pixel> Render(Tavlerom* part, double time)
    {
        return Frame(time, [&](State* s) { part->Render(s); });
    }
};

int Difference(const std::vector<Pixel>& a, const std::vector<Pixel>& b)
{
    int different = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i][0] - b[i][0]) + std::abs(a[i][1] - b[i][1]) + std::abs(a[i][2] - b[i][2]) > 6)
            ++different;
    return different;
}

} // namespace

TEST_F(TavleromTest, TwoInstancesDrawTheSamePictureAndTheSculptureTurns)
{
    Managed<Tavlerom> first(new Tavlerom(app->GetGraphicsDevice()));
    Managed<Tavlerom> second(new Tavlerom(app->GetGraphicsDevice()));
    const std::vector<Pixel> a = Render(first.Get(), 3.0);
    const std::vector<Pixel> b = Render(second.Get(), 3.0);
    EXPECT_EQ(a, b);
    // The room fills the picture; everything is written opaque.
    EXPECT_EQ(kWidth * kHeight, Lit(a, 3));
    for (const Pixel& p : a)
        ASSERT_EQ(255, p[3]);
    // The sculpture moves; most of the room does not.
    const std::vector<Pixel> later = Render(first.Get(), 4.5);
    const int moved = Difference(a, later);
    EXPECT_GT(moved, 20);
    EXPECT_LT(moved, kWidth * kHeight / 4);

    State* state = app->GetState();
    EXPECT_EQ(-16.0f, state->CameraPosition.Peek().x);
    EXPECT_EQ(Graphics::CullFaceNone, state->RasterizerState.Peek().cullFace);
}

TEST_F(TavleromTest, LampsGlowAboveTheTable)
{
    Managed<Tavlerom> part(new Tavlerom(app->GetGraphicsDevice()));
    // Under the lamps, looking straight up at one of them from the table.
    SetCamera("Camera", 5, -0.01f, 4, 0, 89, 40);
    const std::vector<Pixel> up = Render(part.Get(), 0.0);
    const Pixel centre = At(up, kWidth / 2, kHeight / 2);
    EXPECT_GT(centre[0], 200);
    EXPECT_GT(centre[0], centre[2]);
    // A wall seen in the dim corner is darker.
    SetCamera("Camera", 0, 0, 6, 180, 0, 40);
    const Pixel wall = At(Render(part.Get(), 0.0), kWidth / 2, kHeight / 2);
    EXPECT_LT(wall[0] + wall[1] + wall[2], centre[0] + centre[1] + centre[2]);
}

// The pictures lie on the walls upright, as the engine reads them (a picture's bottom row at v = 0): on the
// wall with the door the painted panels below the rail, the cream plaster above it; the chalkboard's slate
// dark green, the floor's boards warm.
TEST_F(TavleromTest, ThePicturesLieUprightOnTheWalls)
{
    Managed<Tavlerom> part(new Tavlerom(app->GetGraphicsDevice()));
    SetCamera("Camera", -10, 5, 5, 90, 0, 60);
    std::vector<Pixel> picture = Render(part.Get(), 0.0);
    const Pixel panel = Seen(picture, -10, -14.9f, 2), plaster = Seen(picture, -10, -14.9f, 6.5f);
    EXPECT_GT(panel[1], panel[0]);
    EXPECT_GT(plaster[0], plaster[2] + 20);
    EXPECT_GT(plaster[0] + plaster[1] + plaster[2], panel[0] + panel[1] + panel[2] + 120);
    SetCamera("Camera", 6, 0, 6.5f, 0, 0, 60);
    picture = Render(part.Get(), 0.0);
    const Pixel slate = Seen(picture, 19.4f, 2, 5);
    EXPECT_GT(slate[1], slate[0] + 10);
    EXPECT_LT(slate[0] + slate[1] + slate[2], 240);
    const Pixel boards = Seen(picture, 18.5f, 3, 0);
    EXPECT_GT(boards[0], boards[2] + 40);
}

TEST_F(TavleromTest, AllZeroCameraProbesStillRender)
{
    Managed<Tavlerom> part(new Tavlerom(app->GetGraphicsDevice()));
    SetCamera("Camera", 0, 0, 0, 0, 0, 0);
    SetProbe("Camera.Fov", 60);
    EXPECT_GT(Lit(Render(part.Get(), 1.0)), 0);
}

TEST_F(TavleromTest, ProgramHasTheParametersThePartFeeds)
{
    Resource<Graphics::Program, ResourceTypeProgram> program("tgroom.cg");
    for (const char* name : {"WorldViewProjection", "World", "CameraPosition", "DiffuseMap",
                             "ViewportConformFactor", "ScreenSpaceConformOffset"})
    {
        Graphics::Parameter* parameter = program.Get()->GetParameter(String(name));
        EXPECT_TRUE(parameter != nullptr && parameter->IsValid()) << name;
    }
}

TEST_F(DemoFixture, TavleromWithoutItsSceneNamesItInTheConstructorsException)
{
    Start(160, 90);
    const std::string message =
        MessageOf([&] { Managed<Tavlerom> part(new Tavlerom(app->GetGraphicsDevice())); });
    EXPECT_EQ(0u, message.find("Descriptor 'tgroom.wynml' could not be converted to an object")) << message;
}
