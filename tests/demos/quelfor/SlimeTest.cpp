// The slime from the built archive on the headless device: every vertex in the shell of its distance, the
// shells at rest before the first block, a step key reaching the inner shells before the outer ones (in the
// shells' motion, in the streamed vertex buffer and on screen), the creature in its hall with the stacks
// kept, each hall drawable through the program its material calls for; a missing creature named by the
// constructor, a creature without its third direction refused, a block of too few patterns read as zeros.
#include "PartFixture.h"

#include "demos/quelfor/Slime.h"
#include "korvan/graphics/Program.h"
#include "korvan/graphics/VertexBuffer.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/resources/ResourceProxy.h"
#include "korvan2utils/resources/ZipFileSystem.h"
#include "korvan2utils/studio/Block.h"
#include "korvan2utils/studio/Pattern.h"
#include "korvan2utils/studio/SyncData.h"

#include <cmath>
#include <cstdlib>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace DemoTest;

namespace
{

// The block of ".Slime" in the tests' sync data: its start and length in qticks.
const int kBlockStart = 200, kBlockLength = 2000;
// Pattern 0 (translation x) steps from 0 to kStep at qtick kStepAt of the block.
const int kStepAt = 10;
const float kStep = 60.0f;

Studio::Key HoldKey(int time, float value)
{
    Studio::Key key;
    key.interpolation = Studio::InterpolationModeHold;
    key.leftValue = key.rightValue = value;
    key.time = time;
    return key;
}

// The ".Slime" group with the given tracks and one block over it; pattern 0 steps at kStepAt.
Studio::Block* AddSlimeBlock(Studio::SyncData* sync, int tracks)
{
    Studio::TrackGroup* group = sync->GetGroup(sync->AddGroup(String(".Slime")));
    static const char* const names[7] = {"Slime.Translation.x", "Slime.Translation.y", "Slime.Translation.z",
                                         "Slime.Rotation.x",    "Slime.Rotation.y",    "Slime.Rotation.z",
                                         "Slime.Time"};
    for (int t = 0; t < tracks; ++t)
        group->tracks.Add(sync->GetTrack(sync->AddTrack(String(names[t]))));
    Studio::Block* block = sync->GetBlock(sync->CreateBlock(kBlockStart, kBlockLength, group));
    block->patterns[0]->SetKey(HoldKey(0, 0.0f));
    block->patterns[0]->SetKey(HoldKey(1, 0.0f));
    block->patterns[0]->SetKey(HoldKey(kStepAt, kStep));
    return block;
}

class SlimeTest : public PartFixture
{
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        root = new Studio::Root(app);
        root->SetBPM(140.0);
        // Beside the creature, level with its middle, looking along +y at it.
        SetCamera("Camera", 0, -430, 10, 270, 0, 60);
    }

    void TearDown() override
    {
        part = Managed<Slime>();
        app->GetResourceProxy()->SetStudioRoot(nullptr);
        app->GetResourceProxy()->SetSkin(nullptr);
        root->Release();
        PartFixture::TearDown();
    }

    std::vector<Pixel> Render(double qticks)
    {
        root->SetTimeInQticks(qticks);
        return Frame(root->GetTime(), [&](State* s) { part->Render(s); });
    }

    // The shell of smallest and of largest radius.
    int Innermost() const
    {
        int best = 0;
        for (int j = 1; j < part->GetShellCount(); ++j)
            if (part->GetShellRadius(j) < part->GetShellRadius(best))
                best = j;
        return best;
    }
    int Outermost() const
    {
        int best = 0;
        for (int j = 1; j < part->GetShellCount(); ++j)
            if (part->GetShellRadius(j) > part->GetShellRadius(best))
                best = j;
        return best;
    }

    Studio::Root* root = nullptr;
    Managed<Slime> part;
};

} // namespace

TEST(SlimeShells, RadiusMapping)
{
    const struct
    {
        float distance;
        int radius;
    } cases[] = {{448.0f, 448}, {112.0f, 56}, {0.0f, 0}, {300.0f, 245}, {447.9f, 447}};
    for (const auto& c : cases)
        EXPECT_EQ(c.radius, Slime::ShellRadius(c.distance)) << c.distance;
}

TEST_F(SlimeTest, EveryVertexLiesInTheShellOfItsDistanceAndShellsStartAtRest)
{
    part = new Slime(app, root);
    Mesh* mesh = part->GetMesh();
    ASSERT_GE(mesh->GetAttributeCount(), 4);
    EXPECT_EQ(mesh->GetVertexCount(), part->GetGeometry()->GetVertexCount());
    const float* p = mesh->GetAttribute(0)->values.GetData();
    float largest = 0;
    for (int i = 0; i < mesh->GetVertexCount(); ++i)
    {
        const float r =
            std::sqrt(p[3 * i] * p[3 * i] + p[3 * i + 1] * p[3 * i + 1] + p[3 * i + 2] * p[3 * i + 2]);
        largest = std::max(largest, r);
        ASSERT_EQ(Slime::ShellRadius(r), part->GetShellRadius(part->GetVertexShell(i))) << i;
    }
    EXPECT_NEAR(450.0f, largest, 20.0f);
    // Many shells, each radius once.
    EXPECT_GT(part->GetShellCount(), 50);
    for (int a = 0; a < part->GetShellCount(); ++a)
        for (int b = a + 1; b < part->GetShellCount(); ++b)
            ASSERT_NE(part->GetShellRadius(a), part->GetShellRadius(b));
    // Before any block: identity and zero, not whatever the arrays' storage held.
    for (int j = 0; j < part->GetShellCount(); ++j)
    {
        const Math::Matrix3& m = part->GetShellRotation(j);
        for (int e = 0; e < 9; ++e)
            ASSERT_EQ(e % 4 == 0 ? 1.0f : 0.0f, m[e]) << j;
        ASSERT_EQ(0.0f, part->GetShellTranslation(j).x);
        ASSERT_EQ(0.0f, part->GetShellTranslation(j).y);
        ASSERT_EQ(0.0f, part->GetShellTranslation(j).z);
    }
    // A frame before the first block keeps the rest shape.
    AddSlimeBlock(root->GetSyncData(), 7);
    Render(kBlockStart - 50);
    for (int j = 0; j < part->GetShellCount(); ++j)
        ASSERT_EQ(0.0f, part->GetShellTranslation(j).x);
}

TEST_F(SlimeTest, AStepKeyReachesTheInnerShellsBeforeTheOuter)
{
    part = new Slime(app, root);
    AddSlimeBlock(root->GetSyncData(), 7);
    const int inner = Innermost(), outer = Outermost();
    const double innerLag = part->GetShellRadius(inner) * 0.15, outerLag = part->GetShellRadius(outer) * 0.15;
    ASSERT_GT(outerLag - innerLag, 5.0);

    const std::vector<Pixel> rest = Render(kBlockStart + kStepAt + innerLag - 1.0);
    EXPECT_EQ(0.0f, part->GetShellTranslation(inner).x);
    // Half way through the ripple: each shell stepped exactly when its lag has passed.
    const double qt = kBlockStart + kStepAt + (innerLag + outerLag) / 2;
    const std::vector<Pixel> rippling = Render(qt);
    int moved = 0, waiting = 0;
    for (int j = 0; j < part->GetShellCount(); ++j)
    {
        // Shells within a qtick of the key are left out: the curve's own rounding decides there.
        const double t = qt - part->GetShellRadius(j) * 0.15 - kBlockStart;
        if (std::abs(t - kStepAt) < 1.0)
            continue;
        ASSERT_EQ(t > kStepAt ? kStep : 0.0f, part->GetShellTranslation(j).x)
            << "shell radius " << part->GetShellRadius(j);
        (t > kStepAt ? moved : waiting)++;
    }
    EXPECT_GT(moved, 0);
    EXPECT_GT(waiting, 0);
    // The streamed positions: rest + translation of the vertex's shell.
    Mesh* mesh = part->GetMesh();
    Graphics::VertexBuffer* buffer = part->GetGeometry()->GetVertexBuffer(0);
    const float* streamed =
        static_cast<const float*>(buffer->Lock(Graphics::LockModeRead, 0, buffer->GetSize()));
    const float* rest0 = mesh->GetAttribute(0)->values.GetData();
    int innerVertices = 0, outerVertices = 0;
    for (int i = 0; i < mesh->GetVertexCount(); ++i)
    {
        const int j = part->GetVertexShell(i);
        EXPECT_FLOAT_EQ(rest0[3 * i] + part->GetShellTranslation(j).x, streamed[3 * i]);
        EXPECT_FLOAT_EQ(rest0[3 * i + 2], streamed[3 * i + 2]);
        innerVertices += j == inner && streamed[3 * i] != rest0[3 * i];
        outerVertices += j == outer && streamed[3 * i] != rest0[3 * i];
    }
    buffer->Unlock();
    EXPECT_GT(innerVertices, 0);
    EXPECT_EQ(0, outerVertices);
    // On screen the body has begun to move; once the outer shells follow, more of it has.
    int changed = 0;
    for (size_t i = 0; i < rest.size(); ++i)
        changed += std::abs(rest[i][1] - rippling[i][1]) > 6;
    EXPECT_GT(changed, 20);
    Render(kBlockStart + kStepAt + outerLag + 1.0);
    for (int j = 0; j < part->GetShellCount(); ++j)
        ASSERT_EQ(kStep, part->GetShellTranslation(j).x);
}

TEST_F(SlimeTest, TheCreatureStandsGreenInItsLitHall)
{
    part = new Slime(app, root);
    const std::vector<Pixel> frame = Render(0.0);
    // The creature in the middle is green; the hall round it is lit, not black.
    const Pixel middle = At(frame, kWidth / 2, kHeight / 2);
    EXPECT_GT(middle[1], middle[0] + 20);
    EXPECT_GT(middle[1], middle[2] + 20);
    int hall = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < 12; ++x)
            hall += At(frame, x, y)[0] + At(frame, x, y)[1] + At(frame, x, y)[2] > 20;
    EXPECT_GT(hall, 12 * kHeight / 2);
    // Every map the part pushes reaches its program.
    for (const char* name :
         {"DiffuseMap", "NormalMap", "SpecularMap", "World", "WorldViewProjection", "CameraPosition"})
        EXPECT_TRUE(part->GetCreatureProgram()->GetParameter(String(name))->IsValid()) << name;
    for (const char* name : {"DiffuseMap", "SpecularMap"})
        EXPECT_TRUE(part->GetHallProgram()->GetParameter(String(name))->IsValid()) << name;
    EXPECT_TRUE(part->GetCompleteHallProgram()->GetParameter(String("DiffuseMap"))->IsValid());
}

namespace
{

// Records the program on top of the state when it is drawn.
class ProgramProbe : public Drawable
{
public:
    explicit ProgramProbe(State* state) : state(state) {}
    void Draw() override { drawnWith = state->GraphicsProgram.Peek(); }
    State* state;
    Graphics::Program* drawnWith = nullptr;
};

} // namespace

TEST_F(SlimeTest, HallDrawablesWithoutASpecularMapOfTheirOwnTakeTheCompleteProgram)
{
    part = new Slime(app, root);
    Resource<Graphics::Texture2D, ResourceTypeTexture2D> white("white.png"), sky("dock.hdr");
    sky.Get();
    State* state = app->GetState();
    state->Framebuffer.Push(framebuffer.get());
    Managed<ProgramProbe> probe(new ProgramProbe(state));
    const struct
    {
        Graphics::Texture* specular;
        Graphics::Program* expected;
    } cases[] = {{white.Get(), part->GetCompleteHallProgram()}, {sky.Get(), part->GetHallProgram()}};
    for (const auto& c : cases)
    {
        state->SpecularMap.Push(c.specular);
        state->GraphicsProgram.Push(part->GetHallProgram());
        part->ApplyToDrawable(probe.Get(), state);
        EXPECT_EQ(c.expected, probe->drawnWith);
        state->GraphicsProgram.Pop();
        state->SpecularMap.Pop();
    }
    state->Framebuffer.Pop();
}

TEST_F(SlimeTest, ABlockOfTooFewPatternsReadsTheMissingOnesAsZero)
{
    part = new Slime(app, root);
    AddSlimeBlock(root->GetSyncData(), 1);
    Render(kBlockStart + kStepAt + 200.0);
    for (int j = 0; j < part->GetShellCount(); ++j)
    {
        ASSERT_EQ(kStep, part->GetShellTranslation(j).x);
        ASSERT_EQ(0.0f, part->GetShellTranslation(j).y);
        ASSERT_EQ(0.0f, part->GetShellTranslation(j).z);
        ASSERT_EQ(1.0f, part->GetShellRotation(j)[0]);
    }
}

namespace
{

// A file of the built archive.
Bytes FromArchive(const char* name)
{
    Managed<IO::FileSystem> archive(Loaders::ZipFileSystem::Create(String(QUELFOR_ARCHIVE)));
    Managed<IO::Stream> in(archive->OpenFile(String(name), IO::FileModeRead));
    Bytes bytes(static_cast<size_t>(in->GetLength()));
    if (!bytes.empty())
        in->Read(bytes.data(), 1, static_cast<int>(bytes.size()));
    return bytes;
}

// The slime's files and the post-processor's from the built archive; the creature as given.
void InstallSlime(KorvanTest::MemoryFileSystem* files, const std::string& creature)
{
    for (const char* name :
         {"shadowmap.cg", "slime_me.cg", "slime/slimehall.cg", "slime/slimehall_complete.cg", "distort.cg",
          "desaturate.cg", "blit.cg", "dock.hdr", "dock-diffuse.hdr", "mooooo.jpg", "white.png", "lines.png",
          "slime/slimehall.wyn", "slime/slimehall.wynml"})
        files->files[name] = FromArchive(name);
    if (!creature.empty())
        files->files["slime_me.dae"] = Text(creature);
}

// A COLLADA triangle with the given inputs after its VERTEX, each three floats unless named "TEXCOORD".
std::string Triangle(const std::vector<std::string>& inputs)
{
    std::string sources, list;
    int offset = 1;
    for (const std::string& semantic : inputs)
    {
        const bool uv = semantic == "TEXCOORD";
        sources += "<source id=\"" + semantic + "\"><float_array id=\"" + semantic + "a\" count=\"" +
                   (uv ? "6\">0 0 1 0 0 1" : "9\">0 0 1 0 0 1 0 0 1") +
                   "</float_array><technique_common><accessor source=\"#" + semantic +
                   "a\" count=\"3\" stride=\"" + (uv ? "2" : "3") + "\"/></technique_common></source>";
        list += "<input semantic=\"" + semantic + "\" source=\"#" + semantic + "\" offset=\"" +
                std::to_string(offset++) + "\"/>";
    }
    std::string p;
    for (int v = 0; v < 3; ++v)
        for (int k = 0; k < offset; ++k)
            p += std::to_string(v) + " ";
    return "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
           "version=\"1.4.1\">"
           "<library_geometries><geometry id=\"g\"><mesh><source id=\"p\"><float_array id=\"pa\" "
           "count=\"9\">0 0 0 1 0 0 0 1 "
           "0</float_array><technique_common><accessor source=\"#pa\" count=\"3\" "
           "stride=\"3\"/></technique_common></source>" +
           sources +
           "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices><triangles count=\"1\">"
           "<input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>" +
           list + "<p>" + p +
           "</p></triangles></mesh></geometry></library_geometries><library_visual_scenes><visual_scene "
           "id=\"s\"><node>"
           "<instance_geometry url=\"#g\"/></node></visual_scene></library_visual_scenes></COLLADA>";
}

} // namespace

TEST_F(DemoFixture, SlimeWithoutItsCreatureNamesItInTheConstructorsException)
{
    InstallSlime(files, "");
    Start(160, 90);
    const std::string message = MessageOf([&] { Managed<Slime> part(new Slime(app, nullptr)); });
    EXPECT_EQ(0u, message.find("Descriptor 'slime_me.dae' could not be converted to an object")) << message;
}

TEST_F(DemoFixture, SlimeRefusesACreatureWithoutThreeFloatDirections)
{
    const struct
    {
        std::vector<std::string> inputs;
        const char* message;
    } cases[] = {
        {{"NORMAL", "TEXCOORD"}, "Slime: the creature mesh has no attribute 3"},
        {{"TEXCOORD", "NORMAL", "TEXTANGENT"}, "Slime: attribute 1 of the creature mesh is not three floats"},
        {{"NORMAL", "TEXCOORD", "TEXTANGENT"}, "(no exception)"},
    };
    InstallSlime(files, "");
    for (const auto& c : cases)
    {
        // A started application of its own each time: the cache keeps a loaded scene under its name.
        files->files["slime_me.dae"] = Text(Triangle(c.inputs));
        Start(160, 90);
        EXPECT_EQ(c.message, MessageOf([&] { Managed<Slime> part(new Slime(app, nullptr)); }));
        delete app;
        app = nullptr;
    }
}
