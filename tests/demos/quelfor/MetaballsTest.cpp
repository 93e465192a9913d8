// The metaballs effect from the built archive on the headless device: twenty balls drawn lit where they are,
// the vertex count reported, moving with the studio time and still where a ball's frequency is 0; the balls'
// centres one unit from the field's middle; the stacks kept; a missing program named by the constructor.
#include "PartFixture.h"

#include "demos/quelfor/Metaballs.h"
#include "korvan/graphics/Program.h"
#include "korvan2utils/resources/Resource.h"

#include <cmath>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace DemoTest;

namespace
{

class MetaballsTest : public PartFixture
{
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        // Looking along +x at the middle of the field, where the balls gather (the centres clamped near 2770
        // vertex units).
        SetCamera("Metaballs.Camera", -1400, 2500, 2500, 0, 0, 60);
    }
};

} // namespace

TEST_F(MetaballsTest, BallsAreDrawnLitAndTheirVertexCountReported)
{
    Managed<Metaballs> part(new Metaballs(app));
    for (int b = 0; b < Metaballs::BallCount; ++b)
    {
        const Math::Vector3t<float> c = part->GetCentre(b);
        const float d = std::sqrt((c.x - 5) * (c.x - 5) + (c.y - 5) * (c.y - 5) + (c.z - 5) * (c.z - 5));
        EXPECT_NEAR(1.0f, d, 1e-5f) << "ball " << b;
    }
    const std::vector<Pixel> first = Frame(0.0, [&](State* s) { part->Render(s); });
    const int vertices = ProbeValue<int>("Metaballs.VertexCount").GetValue();
    EXPECT_GT(vertices, 300);
    EXPECT_EQ(part->GetField().GetVertexCount(), vertices);
    // At t = 0 every ball is at its centre.
    for (int b = 0; b < Metaballs::BallCount; ++b)
        EXPECT_EQ(part->GetCentre(b).x, part->GetPosition(b).x);
    // The surface fills part of the picture, in the middle, not all of it.
    const int lit = Lit(first);
    EXPECT_GT(lit, kWidth * kHeight / 50);
    EXPECT_LT(lit, kWidth * kHeight / 2);
    EXPECT_GT(Lit({At(first, kWidth / 2, kHeight / 2)}), 0);
    EXPECT_EQ(0, Lit({At(first, 2, 2)}));

    const std::vector<Pixel> later = Frame(2.5, [&](State* s) { part->Render(s); });
    EXPECT_NE(first, later);
    // The camera's matrices stay on the tops.
    EXPECT_EQ(-1400.0f, app->GetState()->CameraPosition.Peek().x);
}

TEST_F(MetaballsTest, NothingDrawnWhenTheCameraLooksAway)
{
    Managed<Metaballs> part(new Metaballs(app));
    SetCamera("Metaballs.Camera", -1400, 2500, 2500, 180, 0, 60);
    EXPECT_EQ(0, Lit(Frame(1.0, [&](State* s) { part->Render(s); })));
    EXPECT_GT(ProbeValue<int>("Metaballs.VertexCount").GetValue(), 0);
}

TEST_F(MetaballsTest, ProgramSetsTheParametersThePartFeeds)
{
    Resource<Graphics::Program, ResourceTypeProgram> program("balls.cg");
    for (const char* name : {"WorldViewProjection", "World", "CameraPosition", "DiffuseMap", "NormalMap",
                             "SpecularMap", "ViewportConformFactor", "ScreenSpaceConformOffset"})
    {
        Graphics::Parameter* parameter = program.Get()->GetParameter(String(name));
        EXPECT_TRUE(parameter != nullptr && parameter->IsValid()) << name;
    }
}

TEST_F(DemoFixture, MetaballsWithoutItsProgramNamesItInTheConstructorsException)
{
    Start(160, 90);
    const std::string message = MessageOf([&] { Managed<Metaballs> part(new Metaballs(app)); });
    EXPECT_EQ(0u, message.find("Descriptor 'balls.cg' could not be converted to an object")) << message;
}
