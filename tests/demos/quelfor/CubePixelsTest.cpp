// The cube wall from the built archive on the headless device: 8192 cubes of the model, placed by column,
// row and layer and jittered along z; the cubes showing the picture (the metaballs) and the scroller moving
// with "Scroll", its strip read back letter by letter; the stacks kept; a missing cube model named by the
// constructor, a model without normals refused.
#include "PartFixture.h"

#include "demos/quelfor/CubePixels.h"
#include "korvan/graphics/Program.h"
#include "korvan2utils/resources/Resource.h"
#include "tools/quelfor-scenes/Meshes.h"

#include <cmath>
#include <set>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace DemoTest;

namespace
{

class CubePixelsTest : public PartFixture
{
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        SetCamera("Metaballs.Camera", -1400, 2500, 2500, 0, 0, 60);
        // Straight above the middle of the wall; turned so that row 0 is at the top of the picture.
        SetCamera("Camera", 945, 945, 2600, 90, 270, 45);
        SetProbe("Scroll", 0);
    }

    std::vector<Pixel> Render(CubePixels* part, double time)
    {
        return Frame(time, [&](State* s) { part->Render(s); });
    }
};

} // namespace

TEST_F(CubePixelsTest, WallHoldsEveryCubeInPlace)
{
    Managed<CubePixels> part(new CubePixels(app));
    const int v = part->GetModelVertexCount(), i = part->GetModelIndexCount();
    EXPECT_EQ(20, v);
    EXPECT_EQ(30, i);
    EXPECT_EQ(8192 * v, part->GetVertexCount());
    EXPECT_EQ(8192 * i, part->GetIndexCount());
    // Cube (col 5, row 7) of layer 40 is cube number 4096 + 7 x 64 + 5; its vertices all share one jitter.
    const int cube = 4096 + 7 * 64 + 5;
    const CubePixels::PixelCubeVertex& first = part->GetVertex(cube * v);
    const CubePixels::PixelCubeVertex& model = part->GetVertex(0);
    const float jitter0 = model.position[2] - part->GetVertex(0).position[2];
    (void)jitter0;
    EXPECT_EQ(5, first.col);
    EXPECT_EQ(7, first.row);
    EXPECT_NEAR(150.0f, first.position[0] - model.position[0], 1e-3f);
    EXPECT_NEAR(210.0f, first.position[1] - model.position[1], 1e-3f);
    const float dz = first.position[2] - model.position[2];
    EXPECT_GT(dz, 40.0f - 40.0f - 1e-3f);
    EXPECT_LT(dz, 40.0f + 40.0f + 1e-3f);
    for (int k = 0; k < v; ++k)
        EXPECT_NEAR(part->GetVertex(cube * v + k).position[2] - part->GetVertex(k).position[2], dz, 1e-3f);
    EXPECT_EQ(part->GetIndex(0) + cube * v, part->GetIndex(cube * i));
}

TEST_F(CubePixelsTest, CubesShowThePictureAndTheScrollerMoves)
{
    Managed<CubePixels> part(new CubePixels(app));
    const std::vector<Pixel> first = Render(part.Get(), 1.0);
    EXPECT_GT(ProbeValue<int>("Metaballs.VertexCount").GetValue(), 0);
    // The wall fills the middle; lit cubes (the picture) and dark ones (its empty pixels) both show.
    int bright = 0, dark = 0;
    for (const Pixel& p : first)
    {
        const int b = p[0] + p[1] + p[2];
        if (b > 200)
            ++bright;
        else if (b > 0 && b < 90)
            ++dark;
    }
    EXPECT_GT(bright, kWidth * kHeight / 40);
    EXPECT_GT(dark, kWidth * kHeight / 40);
    // Rendered again at the same time the picture is the same; with the scroller moved it changes.
    EXPECT_EQ(first, Render(part.Get(), 1.0));
    SetProbe("Scroll", 37);
    const std::vector<Pixel> scrolled = Render(part.Get(), 1.0);
    int changed = 0;
    for (size_t k = 0; k < first.size(); ++k)
        if (first[k] != scrolled[k])
            ++changed;
    EXPECT_GT(changed, 50);
}

// The scroller alone in the wall's picture (the metaballs' camera looks away from them), read back after each
// frame at "Scroll" steps of the picture's width and laid end to end over one length of the strip: each cell
// of the line holds exactly one of the letters, and they spell the scroller's text once, in order, with the
// blank cells of the gap before it repeats.
TEST_F(CubePixelsTest, TheScrollerSpellsItsTextOnceInOrder)
{
    Managed<CubePixels> part(new CubePixels(app));
    SetCamera("Metaballs.Camera", -1400, 2500, 2500, 180, 0, 60);
    const int size = 64, cells = QuelforScenes::ScrollWidth / QuelforScenes::ScrollAdvance;
    std::vector<std::vector<bool>> lit(size, std::vector<bool>(QuelforScenes::ScrollWidth + size));
    for (int scroll = 0; scroll < QuelforScenes::ScrollWidth; scroll += size)
    {
        SetProbe("Scroll", static_cast<float>(scroll));
        Render(part.Get(), 1.0);
        // The part unlocks its picture when it is done; locked again it takes back the pool's one instance
        // of its size, as the frame left it.
        Framebuffer* pixels = part->GetPixelFramebuffer();
        pixels->Lock();
        Graphics::Texture2D* texture = pixels->BindAsTexture();
        const std::vector<uint32_t> argb =
            EngineDrawing::Read(app->GetGraphicsDevice(), texture->GetSurface(0));
        pixels->UnbindAsTexture();
        pixels->Unlock();
        ASSERT_EQ(static_cast<size_t>(size * size), argb.size());
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const uint32_t red = argb[static_cast<size_t>(y) * size + x] >> 16 & 0xFF;
                ASSERT_TRUE(red < 40 || red > 200) << "a half-lit texel at " << x + scroll << ", " << y;
                lit[static_cast<size_t>(y)][static_cast<size_t>(x + scroll)] = red > 200;
            }
    }
    const std::string text = QuelforScenes::ScrollText;
    std::set<char> letters(text.begin(), text.end());
    std::string read;
    for (int cell = 0; cell < cells; ++cell)
    {
        const int left = QuelforScenes::ScrollLeft + cell * QuelforScenes::ScrollAdvance;
        char found = '?';
        for (char letter : letters)
        {
            const char* glyph = QuelforScenes::ScrollGlyph(letter);
            bool same = true;
            for (int gy = 0; gy < 7 && same; ++gy)
                for (int gx = 0; gx < 5 && same; ++gx)
                    for (int d = 0; d < 4 && same; ++d)
                        same = lit[static_cast<size_t>(QuelforScenes::ScrollTop + gy * 2 + d / 2)]
                                  [static_cast<size_t>(left + gx * 2 + d % 2)] == (glyph[gy * 5 + gx] == '#');
            if (same)
                found = letter;
        }
        read += found;
    }
    std::string expected = text.substr(0, static_cast<size_t>(cells));
    expected.resize(static_cast<size_t>(cells), ' ');
    EXPECT_EQ(expected, read);
    EXPECT_LE(text.size(), static_cast<size_t>(cells)) << "the strip holds only part of the line";
    // Nothing lit outside the letters' rows.
    for (int y = 0; y < size; ++y)
    {
        if (y >= QuelforScenes::ScrollTop && y < QuelforScenes::ScrollTop + 14)
            continue;
        for (int x = 0; x < QuelforScenes::ScrollWidth; ++x)
            ASSERT_FALSE(lit[static_cast<size_t>(y)][static_cast<size_t>(x)]) << x << ", " << y;
    }
}

TEST_F(CubePixelsTest, ProgramsHaveTheParametersThePartFeeds)
{
    Resource<Graphics::Program, ResourceTypeProgram> cubes("CubePixels.cg");
    for (const char* name :
         {"WorldViewProjection", "Resolution", "DiffuseMap", "SpecularMap", "CameraPosition"})
        EXPECT_TRUE(cubes.Get()->GetParameter(String(name))->IsValid()) << name;
    Resource<Graphics::Program, ResourceTypeProgram> scroll("scroll.cg");
    for (const char* name : {"Scroll", "DiffuseMap"})
        EXPECT_TRUE(scroll.Get()->GetParameter(String(name))->IsValid()) << name;
}

TEST_F(DemoFixture, CubePixelsWithoutItsCubeNamesItInTheConstructorsException)
{
    files->files["balls.cg"] = Text(kColourProgram);
    files->files["dock.hdr"] = ReadFile(std::string(QUELFOR_MADE) + "/dock.hdr");
    files->files["dock-diffuse.hdr"] = ReadFile(std::string(QUELFOR_MADE) + "/dock-diffuse.hdr");
    files->files["mooooo.jpg"] = ReadFile(std::string(QUELFOR_MADE) + "/mooooo.jpg");
    files->files["scroll.png"] = ReadFile(std::string(QUELFOR_MADE) + "/scroll.png");
    files->files["scroll.cg"] = Text(kColourProgram);
    Start(160, 90);
    const std::string message = MessageOf([&] { Managed<CubePixels> part(new CubePixels(app)); });
    EXPECT_EQ(0u, message.find("Descriptor 'tavikcube.DAE' could not be converted to an object")) << message;
}

TEST_F(DemoFixture, CubePixelsRefusesACubeWithoutNormals)
{
    for (const char* name : {"balls.cg", "scroll.cg", "CubePixels.cg"})
        files->files[name] = Text(kColourProgram);
    for (const char* name : {"dock.hdr", "dock-diffuse.hdr", "mooooo.jpg", "scroll.png"})
        files->files[name] = ReadFile(std::string(QUELFOR_MADE) + "/" + name);
    files->files["tavikcube.DAE"] =
        Text("<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
             "version=\"1.4.1\">"
             "<library_geometries><geometry id=\"g\"><mesh><source id=\"p\"><float_array id=\"pa\" "
             "count=\"9\">0 0 0 1 0 0 0 1 "
             "0</float_array><technique_common><accessor source=\"#pa\" count=\"3\" "
             "stride=\"3\"/></technique_common></source>"
             "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices><triangles "
             "count=\"1\"><input "
             "semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>0 1 "
             "2</p></triangles></mesh></geometry></library_geometries>"
             "<library_visual_scenes><visual_scene id=\"s\"><node><instance_geometry "
             "url=\"#g\"/></node></visual_scene>"
             "</library_visual_scenes></COLLADA>");
    Start(160, 90);
    const std::string message = MessageOf([&] { Managed<CubePixels> part(new CubePixels(app)); });
    EXPECT_EQ("CubePixels: the cube model needs a normal of three floats", message);
}

TEST_F(CubePixelsTest, LeavingOutTheFacesTurnedAwayKeepsThePicture)
{
    Managed<CubePixels> part(new CubePixels(app));
    ASSERT_TRUE(part->GetFacing().IsGrouped());
    struct Pose
    {
        float x, y, z, turn, pitch, fov;
    };
    // The show's camera at the start and the end of the wall's section, a slanted look across the wall, a
    // low one from its side and one from below, where the cubes' open bottoms show their insides.
    const Pose poses[] = {{945, 945, 2600, 90, 270, 45},
                          {945, 945, 2350, 90, 270, 45},
                          {-300, 200, 900, 30, 320, 60},
                          {2400, 1500, 120, 200, 350, 70},
                          {945, 600, -900, 90, 80, 60}};
    for (const Pose& p : poses)
    {
        const std::string pose =
            "pose at " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
        SetCamera("Camera", p.x, p.y, p.z, p.turn, p.pitch, p.fov);
        part->SetCulling(true);
        const std::vector<Pixel> culled = Render(part.Get(), 2.0);
        int drawn = 0;
        for (const FacingIndices::Run& run : part->GetRuns())
            drawn += run.count;
        part->SetCulling(false);
        const std::vector<Pixel> every = Render(part.Get(), 2.0);
        EXPECT_TRUE(part->GetRuns().empty());
        EXPECT_GT(Lit(every), kWidth * kHeight / 50) << pose;
        int differing = 0;
        for (size_t k = 0; k < every.size(); ++k)
            if (every[k] != culled[k])
                ++differing;
        if (p.z > 0)
        {
            // Where a face turned away meets a face turned towards the camera along a cube's outline, the
            // two can round to the same depth, and the one drawn first shows: a few outline pixels differ.
            EXPECT_LE(differing, kWidth * kHeight / 300) << pose;
            EXPECT_GT(drawn, 0) << pose;
            EXPECT_LT(drawn, part->GetIndexCount() * 2 / 3) << pose;
        }
        else
        {
            EXPECT_EQ(0, differing) << pose;
            EXPECT_EQ(0, drawn) << pose;
        }
    }
}
