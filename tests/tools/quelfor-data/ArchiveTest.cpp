// The archive the build made, opened as the demo opens it, on the headless Direct3D 9 device through the
// standard resource proxy: every entry loads by the descriptor the demo asks for (textures, programs with
// the parameters their callers set, fonts, music, studio files, the loading bar's costs); fbprog.cg puts the
// framebuffer upright on the back buffer through back-face culling; the post-processing programs at 0
// leave the picture alone and follow their parameters otherwise; the studio root loads its layout and sync
// data from the archive's studio folder as the demo sets it up.
#include "tests/demos/quelfor/DemoFixture.h"

#include "demos/quelfor/Postproc.h"
#include "korvan/core/Buffer.h"
#include "korvan/graphics/Program.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan2utils/audio/Stream.h"
#include "korvan2utils/loaders/Bitmap2D.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/render/GeoStream.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/scenegraph/Scene.h"
#include "korvan2utils/studio/Root.h"
#include "korvan2utils/studio/SyncData.h"
#include "korvan2utils/typography/FontFace.h"
#include "korvan2utils/xml/Document.h"

#include <unzip.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace DemoTest;

namespace
{

// Checks the built archive twice over: its entry names are listed straight from the zip, and its
// contents are loaded through the engine's own resources on the application that the fixture
// starts on it. The drawing tests share one known picture, made by TwoHalves; they send it through
// the archive's programs, read the pixels back and compare them with a small tolerance. Listing
// and loading meet in the first test, which fails both for an expected entry that is not packed
// and for a packed entry that no loader covers.
std::vector<std::string> ArchiveNames()
{
    std::vector<std::string> names;
    unzFile archive = unzOpen(QUELFOR_ARCHIVE);
    // A failed open gives an empty list rather than an error; the caller asserts that the list is
    // not empty, so it cannot pass for an archive with nothing to check.
    if (!archive)
        return names;
    // Every status but UNZ_OK ends the walk, the end of the list being one of them.
    for (int at = unzGoToFirstFile(archive); at == UNZ_OK; at = unzGoToNextFile(archive))
    {
        unz_file_info info;
        char name[256];
        unzGetCurrentFileInfo(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        names.push_back(name);
    }
    unzClose(archive);
    return names;
}

// Starts the application on the archive for each test and owns the framebuffers the tests draw
// into. Tests get plain pointers from TwoHalves and must not delete them.
class ArchiveTest : public DemoFixture
{
protected:
    void SetUp() override { StartOnArchive(kWidth, kHeight); }

    void TearDown() override
    {
        // The framebuffers go before the base class's TearDown. Left to the member's destructor
        // they would outlive it, since gtest destroys the fixture object only after TearDown.
        framebuffers.clear();
        DemoFixture::TearDown();
    }

    // A locked framebuffer of the window's size: red in the top half, blue in the bottom half, drawn by the
    // loading bar's program with positions in clip space.
    Framebuffer* TwoHalves()
    {
        // Held by unique_ptr so that the pointers handed out earlier stay valid when the vector
        // grows: the post-processing test holds a source while it makes its target.
        framebuffers.push_back(
            std::make_unique<Framebuffer>(kWidth, kHeight, 0, Graphics::PixelFormatRGBA8, true, true));
        Framebuffer* made = framebuffers.back().get();
        made->Lock();
        Resource<Graphics::Program, ResourceTypeProgram> program("progressbar.cg");
        State painter;
        painter.GraphicsDevice.Push(app->GetGraphicsDevice());
        painter.GraphicsProgram.Push(program.Get());
        painter.Framebuffer.Push(made);
        // 12 vertices: two halves of two triangles with three corners each.
        Managed<GeoStream> quad(new GeoStream(app->GetGraphicsDevice(), 12));
        painter.Begin();
        quad->Begin(Graphics::PrimitiveTypeTriangles);
        for (int half = 0; half < 2; ++half)
        {
            // Set once per half, it holds for the six vertices that follow. In bytes the top is
            // (255, 64, 0, 255) and the bottom (0, 64, 255, 255), as 0.25 * 255 = 63.75 rounds to
            // 64; the tests below expect these numbers.
            quad->Color(half == 0 ? 1.0f : 0.0f, 0.25f, half == 0 ? 0.0f : 1.0f, 1.0f);
            // Half 0 spans y from 0 to 1, the upper half of clip space, and half 1 spans -1 to 0.
            const float b = half == 0 ? 0.0f : -1.0f, t = b + 1.0f;
            const float corners[6][2] = {{-1, b}, {1, b}, {1, t}, {-1, b}, {1, t}, {-1, t}};
            for (const auto& corner : corners)
                quad->Vertex(corner[0], corner[1], 0, 1);
        }
        // No Draw call follows: ending with true also draws the stream, so it has to stand between
        // painter's Begin and End. The fbprog test ends with false and draws later.
        quad->End(true);
        painter.End();
        return made;
    }

    // The window, the framebuffers of TwoHalves and the pixel indices y * kWidth + x all rely on
    // this one size.
    static constexpr int kWidth = 160, kHeight = 90;
    std::vector<std::unique_ptr<Framebuffer>> framebuffers;
};

// Compares all four channels, alpha included, and the tolerance itself still passes: with 2, a
// channel expected at 64 may read 62 to 66.
bool Near(const Pixel& a, const Pixel& b, int tolerance)
{
    for (int c = 0; c < 4; ++c)
        if (std::abs(a[c] - b[c]) > tolerance)
            return false;
    return true;
}

std::string Show(const Pixel& p)
{
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ")";
}

// Each packed name must end up in one of three sets: loads, written out by hand with exact
// expectations; partLoads, built from the file extension; or imported, the libraries named by a
// scene document. A new file of a kind handled below needs no change here, while one of another
// kind fails until it gets an entry in loads.
TEST_F(ArchiveTest, EveryEntryLoadsByTheDescriptorTheDemoUses)
{
    // These helpers only build the check and return it. Nothing loads until the loops at the end,
    // where an exception is caught and reported under its entry's name. The captured pointers
    // refer to string literals, so copying the pointer is enough.
    auto texture = [](const char* name, int width, int height)
    {
        return [=]()
        {
            Resource<Graphics::Texture2D, ResourceTypeTexture2D> t(name);
            EXPECT_EQ(width, t.Get()->GetWidth()) << name;
            EXPECT_EQ(height, t.Get()->GetHeight()) << name;
        };
    };
    auto program = [](const char* name)
    {
        return [=]()
        {
            Resource<Graphics::Program, ResourceTypeProgram> p(name);
            EXPECT_NE(nullptr, p.Get());
        };
    };
    // Takes a descriptor, not an entry name, as the two can differ: the entry balls/fluffy.wynml
    // is asked for as fluffy.wynml{Path=balls}.
    auto scene = [](const char* descriptor)
    {
        return [=]()
        {
            Resource<Scene, ResourceTypeScene> loaded(descriptor);
            EXPECT_NE(nullptr, loaded.Get());
        };
    };
    auto stream = [](const char* name)
    {
        return [=]()
        {
            Resource<IO::Stream, ResourceTypeInputStream> bytes(name);
            EXPECT_GT(bytes.Get()->GetLength(), 0);
        };
    };
    // The keys are names as they stand in the archive, since they are compared with the zip's
    // listing; what is loaded is decided by the function beside them.
    const std::map<std::string, std::function<void()>> loads = {
        {"scroll.png", texture("scroll.png", 768, 64)},
        {"corridor/floor.jpg", texture("corridor/floor.jpg", 256, 256)},
        {"corridor/gra.png", texture("corridor/gra.png", 512, 1024)},
        {"corridor/lamp-nm.jpg", texture("corridor/lamp-nm.jpg", 512, 1024)},
        {"balls.cg", program("balls.cg")},
        {"tgroom.cg", program("tgroom.cg")},
        {"cubes.cg", program("cubes.cg")},
        {"cubesSpec.cg", program("cubesSpec.cg")},
        {"cuberoom.cg", program("cuberoom.cg")},
        {"shadowmap.cg", program("shadowmap.cg")},
        {"CubePixels.cg", program("CubePixels.cg")},
        {"scroll.cg", program("scroll.cg")},
        {"corridor/corridor.cg", program("corridor/corridor.cg")},
        {"balls/balls_alone.cg", program("balls/balls_alone.cg")},
        {"balls/balls_bowl.cg", program("balls/balls_bowl.cg")},
        {"balls/balls_iceblock.cg", program("balls/balls_iceblock.cg")},
        {"balls/fluffy.cg", program("balls/fluffy.cg")},
        {"tgroom.wynml", scene("tgroom.wynml")},
        {"tgroom.wyn", stream("tgroom.wyn")},
        {"cubestuff.wynml", scene("cubestuff.wynml")},
        {"cubestuff.wyn", stream("cubestuff.wyn")},
        {"balls/balls_alone.wynml", scene("balls_alone.wynml{Path=balls}")},
        {"balls/balls_bowl.wynml", scene("balls_bowl.wynml{Path=balls}")},
        {"balls/balls_iceblock.wynml", scene("balls_iceblock.wynml{Path=balls}")},
        {"balls/fluffy.wynml", scene("fluffy.wynml{Path=balls}")},
        {"balls/balls.wyn", stream("balls/balls.wyn")},
        {"corridor/corridor.dae", scene("corridor/corridor.dae{Path=corridor}")},
        {"tavikcube.DAE", scene("tavikcube.DAE")},
        {"lines.png", texture("lines.png", 16, 128)},
        {"white.png", texture("white.png", 8, 8)},
        {"mooooo.jpg", texture("mooooo.jpg", 256, 256)},
        {"dock.hdr", texture("dock.hdr", 512, 256)},
        {"dock-diffuse.hdr", texture("dock-diffuse.hdr", 64, 32)},
        {"fbprog.cg", program("fbprog.cg")},
        {"progressbar.cg", program("progressbar.cg")},
        {"distort.cg", program("distort.cg")},
        {"desaturate.cg", program("desaturate.cg")},
        {"blit.cg", program("blit.cg")},
        {"typewriter.cg", program("typewriter.cg")},
        {"typewriter.ttf",
         []()
         {
             Resource<Typography::FontFace, ResourceTypeFontFace> font("typewriter.ttf:72");
             EXPECT_GT(font.Get()->GetLineHeight(), 72);
             // The typewriter's face is monospaced: every character advances alike.
             for (int c = 33; c < 127; ++c)
             {
                 // 33 to 126 are the printable ASCII characters after the space.
                 EXPECT_NE(nullptr, font.Get()->GetGlyphBitmap(c)) << c;
                 EXPECT_EQ(font.Get()->GetAdvance('M'), font.Get()->GetAdvance(c)) << c;
             }
         }},
        {"arial.ttf",
         []()
         {
             Resource<Typography::FontFace, ResourceTypeFontFace> font("arial.ttf:12");
             EXPECT_GE(font.Get()->GetLineHeight(), 12);
             EXPECT_LE(font.Get()->GetLineHeight(), 20);
             // Unlike the typewriter's face this one is proportional, so a narrow letter must
             // advance less than a wide one.
             EXPECT_LT(font.Get()->GetAdvance('i'), font.Get()->GetAdvance('W'));
         }},
        {"dejavu-copyright.txt",
         []()
         {
             Resource<String, ResourceTypeString> notice("dejavu-copyright.txt");
             EXPECT_NE(std::string::npos, std::string(notice.Get()->GetCString()).find("Bitstream"));
         }},
        {"music.ogg",
         [this]()
         {
             Resource<Audio::Stream, ResourceTypeAudioStream> music("music.ogg");
             EXPECT_EQ(2, music.Get()->GetChannelCount());
             EXPECT_EQ(44100, music.Get()->GetSampleRate());
             EXPECT_GE(music.Get()->GetLengthInSeconds(), 230.0);
         }},
        {"progressbar.bin",
         []()
         {
             Resource<IO::Stream, ResourceTypeInputStream> costs("progressbar.bin");
             // The file is a 4-byte count followed by that many 8-byte doubles and nothing else: 3
             // costs make 4 + 8 * 3 = 28 bytes. The count has to be read first, as it also moves
             // the stream to the first cost.
             const int32_t count = costs.Get()->ReadInt32();
             EXPECT_GT(count, 0);
             EXPECT_EQ(4 + 8 * count, costs.Get()->GetLength());
             for (int i = 0; i < count; ++i)
                 EXPECT_GT(costs.Get()->ReadDouble(), 0.0);
         }},
        {"studio/gui_layout.xml",
         []()
         {
             Resource<Xml::Document, ResourceTypeXmlDocument> layout("studio/gui_layout.xml");
             EXPECT_STREQ("studio_root", layout.Get()->GetRoot()->GetName().GetCString());
         }},
        {"studio/syncdata.bin",
         []()
         {
             // Through the data folder, as the studio root reads it.
             Resource<IO::FileSystem, ResourceTypeFileSystem> studio("studio");
             Studio::SyncData data;
             data.Load(studio);
             EXPECT_GT(data.GetBlockCount(), 7);
             EXPECT_GT(data.GetGroupCount(), 5);
         }},
    };
    const std::vector<std::string> names = ArchiveNames();
    ASSERT_FALSE(names.empty());
    std::set<std::string> packed(names.begin(), names.end());
    // The parts' own files load by their kind: programs, pictures and scenes; a Wyn library only through a
    // Wynml document that imports it.
    std::map<std::string, std::function<void()>> partLoads;
    // Filled only from the scene documents that loads does not list.
    std::set<std::string> imported;
    for (const std::string& name : names)
    {
        // This also skips the search for imports, so a library used only by scenes listed in
        // loads, such as balls/balls.wyn, needs its own entry there.
        if (loads.count(name))
            continue;
        // A name without a dot gives the whole name: npos + 1 wraps to 0. It then matches no kind
        // below and is reported at the end.
        const std::string ext = name.substr(name.find_last_of('.') + 1);
        // A file in a folder is asked for as the parts ask: its bare name with the folder as its path.
        const size_t slash = name.find_last_of('/');
        // For example a/b/c.cg becomes c.cg{Path=a/b}, while c.cg at the top of the archive stays
        // as it is.
        const std::string descriptor = slash == std::string::npos
                                           ? name
                                           : name.substr(slash + 1) + "{Path=" + name.substr(0, slash) + "}";
        // The descriptor is captured as a string by value, because the loop's own string is gone
        // by the time the check runs.
        if (ext == "cg")
            partLoads[name] = [descriptor]()
            {
                Resource<Graphics::Program, ResourceTypeProgram> p(descriptor.c_str());
                EXPECT_NE(nullptr, p.Get());
            };
        else if (ext == "png" || ext == "jpg")
            partLoads[name] = [descriptor]()
            {
                Resource<Graphics::Texture2D, ResourceTypeTexture2D> t(descriptor.c_str());
                EXPECT_GT(t.Get()->GetWidth(), 0) << descriptor;
            };
        else if (ext == "wynml" || ext == "dae" || ext == "DAE")
        {
            partLoads[name] = [descriptor]()
            {
                Resource<Scene, ResourceTypeScene> scene(descriptor.c_str());
                EXPECT_NE(nullptr, scene.Get()) << descriptor;
            };
            if (ext == "wynml")
            {
                // The document is read a second time as plain text, by its full archive name, only
                // to see which libraries it mentions.
                Resource<String, ResourceTypeString> text(name.c_str());
                for (const std::string& other : names)
                {
                    const std::string bare = other.substr(other.find_last_of('/') + 1);
                    // The length test comes first because size() - 4 would wrap for a shorter name
                    // and compare would throw. The quotes around the bare name keep balls.wyn from
                    // matching inside a longer name such as fireballs.wyn. Folders are ignored, so
                    // libraries of the same name in two folders both count as imported.
                    if (other.size() > 4 && other.compare(other.size() - 4, 4, ".wyn") == 0 &&
                        std::string(text.Get()->GetCString()).find("\"" + bare + "\"") != std::string::npos)
                        imported.insert(other);
                }
            }
        }
    }
    for (const auto& [name, load] : partLoads)
    {
        SCOPED_TRACE(name);
        // Caught per entry so that one broken file is reported by name and the rest are still
        // loaded.
        try
        {
            load();
        }
        catch (const Exception& e)
        {
            ADD_FAILURE() << name << ": " << e.GetMessage().GetCString();
        }
    }
    for (const auto& [name, load] : loads)
    {
        // Not fatal: the load is tried even so, and its own message is reported too.
        EXPECT_TRUE(packed.count(name)) << name << " is not in the archive";
        SCOPED_TRACE(name);
        try
        {
            load();
        }
        catch (const Exception& e)
        {
            ADD_FAILURE() << name << ": " << e.GetMessage().GetCString();
        }
    }
    for (const std::string& name : names)
        EXPECT_TRUE(loads.count(name) || partLoads.count(name) || imported.count(name))
            << name << " is packed but no test loads it";
}

// Looks each parameter up by name, so that renaming one in a program fails here instead of leaving
// a caller with a null parameter. progressbar.cg lists no DiffuseMap: TwoHalves draws with it
// using vertex colours alone.
TEST_F(ArchiveTest, ProgramsDeclareTheParametersTheirCallersSet)
{
    const std::map<std::string, std::vector<const char*>> parameters = {
        {"fbprog.cg", {"DiffuseMap", "ScreenSpaceConformOffset", "ViewportConformFactor"}},
        {"progressbar.cg", {"ScreenSpaceConformOffset", "ViewportConformFactor"}},
        {"distort.cg", {"DiffuseMap", "Time", "Amount", "ScreenSpaceConformOffset", "ViewportConformFactor"}},
        {"desaturate.cg",
         {"DiffuseMap", "Saturation", "Value", "ScreenSpaceConformOffset", "ViewportConformFactor"}},
        {"blit.cg", {"DiffuseMap", "ScreenSpaceConformOffset", "ViewportConformFactor"}},
        {"typewriter.cg",
         {"DiffuseMap", "WorldViewProjection", "ScreenSpaceConformOffset", "ViewportConformFactor"}},
    };
    for (const auto& [name, names] : parameters)
    {
        Resource<Graphics::Program, ResourceTypeProgram> program(name.c_str());
        for (const char* parameter : names)
            EXPECT_NE(nullptr, program.Get()->GetParameter(String(parameter))) << name << ": " << parameter;
    }
}

// In RGBE the three colour bytes are scaled by the exponent in the fourth. With one exponent for
// the whole map the colour bytes of different pixels are directly comparable and can be blended
// linearly, which differing exponents would not allow.
TEST_F(ArchiveTest, HdrMapsKeepRgbeWithOneExponentAndTheFirstScanlineAtTheBottom)
{
    for (const char* name : {"dock.hdr", "dock-diffuse.hdr"})
    {
        Resource<Bitmap2D, ResourceTypeBitmap2D> sky(name);
        const Bitmap2D* bitmap = sky.Get();
        ASSERT_EQ(Graphics::PixelFormatRGBA8, bitmap->GetPixelFormat()) << name;
        const int width = bitmap->GetWidth(), height = bitmap->GetHeight();
        const unsigned char* data = bitmap->GetData();
        // The first pixel's exponent is the reference that every other pixel must equal. The sums
        // of raw blue bytes below are comparable only because of that.
        const unsigned char exponent = data[3];
        double bottomBlue = 0, topBlue = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Rows follow each other without padding, 4 bytes a pixel: at width 512, pixel (2,
                // 1) starts at byte (512 + 2) * 4 = 2056.
                const unsigned char* p = data + (static_cast<size_t>(y) * width + x) * 4;
                ASSERT_EQ(exponent, p[3]) << name << " at " << x << ", " << y;
                if (y == 0)
                    bottomBlue += p[2];
                if (y == height - 1)
                    topBlue += p[2];
            }
        // Row 0 (v = 0) looks straight down at the water; the last row up at the sky.
        EXPECT_GT(topBlue, 2 * bottomBlue) << name;
    }
}

TEST_F(ArchiveTest, FbprogPutsTheFramebufferUprightOnTheBackBufferThroughBackFaceCulling)
{
    Framebuffer* picture = TwoHalves();
    State* state = app->GetState();
    // Both modes must give the same picture. A quad wound the wrong way would still show without
    // culling, but vanish with back faces culled and leave the cleared black.
    for (Graphics::CullFace cull : {Graphics::CullFaceNone, Graphics::CullFaceBack})
    {
        // Cleared in each pass, so that the second cannot succeed on pixels left by the first.
        app->GetGraphicsDevice()->Clear(7, 0, 0, 0, 0, 1.0f, 0);
        // The playback loop's quad over the whole window, with its texture coordinates.
        Managed<GeoStream> quad(new GeoStream(app->GetGraphicsDevice(), 6));
        quad->Begin(Graphics::PrimitiveTypeTriangles);
        // Each row is x, y, u, v. Positions run from 0 to 1, not over clip space as in TwoHalves,
        // and v runs against y: the corner at y = 0 has v = 1.
        const float corners[6][4] = {{0, 0, 0, 1}, {1, 0, 1, 1}, {1, 1, 1, 0},
                                     {0, 0, 0, 1}, {1, 1, 1, 0}, {0, 1, 0, 0}};
        for (const auto& c : corners)
        {
            // The texture coordinate comes before its vertex, as the colour does in TwoHalves.
            quad->TexCoord(c[2], c[3], 0, 0);
            quad->Vertex(c[0], c[1], 0, 1);
        }
        quad->End(false);
        Resource<Graphics::Program, ResourceTypeProgram> fbprog("fbprog.cg");
        // Peek changes the state on top of the stack in place, and nothing restores it afterwards;
        // each pass sets it anew. The map and the program are pushed instead and must be popped
        // again before the next pass.
        state->RasterizerState.Peek().cullFace = cull;
        state->DepthStencilState.Peek().depthTest = true;
        state->DiffuseMap.Push(picture->BindAsTexture());
        state->GraphicsProgram.Push(fbprog.Get());
        state->Begin();
        quad->Draw();
        state->End();
        state->GraphicsProgram.Pop();
        state->DiffuseMap.Pop();
        // Ends the BindAsTexture above, once the draw is done and the map is off the stack, so
        // that the next pass can bind the picture again.
        picture->UnbindAsTexture();

        const std::vector<Pixel> screen = BackBuffer();
        // Column 80 is the middle; rows 10 and 80 lie well away from row 45, where the colours
        // meet. The top sample is index 10 * 160 + 80 = 1680.
        const Pixel top = screen[10 * kWidth + 80], bottom = screen[(kHeight - 10) * kWidth + 80];
        EXPECT_TRUE(Near(top, {255, 64, 0, 255}, 2)) << "cull " << cull << ": top " << Show(top);
        EXPECT_TRUE(Near(bottom, {0, 64, 255, 255}, 2)) << "cull " << cull << ": bottom " << Show(bottom);
    }
}

TEST_F(ArchiveTest, PostProcessingAtZeroLeavesThePictureAloneAndFollowsItsProbesOtherwise)
{
    Managed<Postproc> postproc(new Postproc(app->GetGraphicsDevice(), kWidth, kHeight));
    Framebuffer* picture = TwoHalves();
    // Read before Apply, which has the same framebuffer as its source and its target and so
    // overwrites the picture.
    const std::vector<Pixel> before = Read(picture);
    // Nothing drives the probes: every one reads 0.
    postproc->Apply(picture, picture, 12.5f);
    const std::vector<Pixel> after = Read(picture);
    // The rows are 5, 12, 19 and so on up to 82. The nearest to the seam between rows 44 and 45
    // are 40 and 47, so no sample sits on the colour edge.
    for (int y = 5; y < kHeight - 5; y += 7)
        for (int x = 0; x < kWidth; x += 9)
        {
            const size_t i = static_cast<size_t>(y) * kWidth + x;
            ASSERT_TRUE(Near(before[i], after[i], 1))
                << x << ", " << y << ": " << Show(before[i]) << " became " << Show(after[i]);
        }

    // Saturation 1 leaves grey, Value -1 black, Value 1 white; a distortion moves the rows.
    struct Case
    {
        float saturation, value;
        Pixel top;
    };
    // The grey of the top colour by the usual luma weights: 76.245 + 37.568 + 0.5 = 114.3, cut to
    // 114. The blue term is left out because the top half has no blue.
    const int grey = static_cast<int>(0.299 * 255 + 0.587 * 64 + 0.5);
    // A negative value scales towards black: -0.5 halves (255, 64, 0) to (128, 32, 0).
    for (const Case& c : {Case{1, 0, {grey, grey, grey, 255}}, Case{0, -1, {0, 0, 0, 255}},
                          Case{0, 1, {255, 255, 255, 255}}, Case{0, -0.5f, {128, 32, 0, 255}}})
    {
        Framebuffer* source = TwoHalves();
        // The target starts as the same picture, and each expected colour differs from it, so a
        // pass that draws nothing fails every case.
        Framebuffer* target = TwoHalves();
        postproc->Desaturate(source, target, c.saturation, c.value);
        const Pixel top = Read(target)[10 * kWidth + 80];
        EXPECT_TRUE(Near(top, c.top, 2)) << c.saturation << ", " << c.value << ": " << Show(top);
    }
    Framebuffer* source = TwoHalves();
    Framebuffer* target = TwoHalves();
    postproc->Distort(source, target, 3.0f, 1.0f);
    const std::vector<Pixel> straight = Read(source), torn = Read(target);
    // Counts the pixels in which some channel changed by more than 8. Each half is one flat
    // colour, so a shift within a half does not show; that is why a single moved pixel is enough.
    int moved = 0;
    for (size_t i = 0; i < straight.size(); ++i)
        moved += !Near(straight[i], torn[i], 8);
    EXPECT_GT(moved, 0);
}

TEST_F(ArchiveTest, TheStudioRootLoadsItsLayoutAndSyncDataFromTheArchive)
{
    // As the demo sets it up: the font, the data folder, the tempo, then the load.
    Studio::Root* root = new Studio::Root(app);
    // Counted before the load, so that the comparison below shows whether the layout added any
    // children.
    const int children = root->GetChildCount();
    root->SetFont(GUI::FontResource("arial.ttf:12"));
    root->SetDataFolder(Studio::FolderResource("studio"));
    root->SetBPM(140.0);
    // MessageOf turns an exception into its text. The checks in this test are all EXPECTs, so a
    // failed one still lets the test reach ReleaseStudioRoot.
    const std::string failure = MessageOf([&] { root->Load(); });
    EXPECT_EQ("(no exception)", failure);
    // The layout holds no tool windows; the sync data drives the probes.
    EXPECT_EQ(children, root->GetChildCount());
    EXPECT_GT(root->GetSyncData()->GetBlockCount(), 7);
    // At 140 beats a minute and four beats a bar, 130 seconds are 130 * 140 / 60 / 4 = 75.8 bars,
    // so the time falls inside bar 75. The probes are read after Tick, which applies the sync data
    // for the time just set.
    root->SetTime(130.0); // bar 75 of the table: part 5
    root->Tick();
    EXPECT_EQ(5.0f, ProbeValue<float>("Part").GetValue());
    EXPECT_GT(ProbeValue<float>("Camera.Fov").GetValue(), 0.0f);
    ReleaseStudioRoot(root);
}

} // namespace
