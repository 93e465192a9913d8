// Scene files drawn on the real Direct3D 9 device without a window system and read back by pixel: a Zeb
// geometry of float positions and int16 attributes in two sub-meshes, and a Wynml scene that imports its
// geometry, applies a material with a diffuse colour and a program, and moves it.
#include "../resources/ZipFixture.h"
#include "korvan/core/Managed.h"
#include "korvan/platform/StaticTables.h"
#include "korvan2utils/importers/Zeb.h"
#include "korvan2utils/loaders/DefaultResourceProxy.h"
#include "korvan2utils/render/Effect.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/resources/ZipFileSystem.h"
#include "korvan2utils/scenegraph/Scene.h"
#include "tests/korvan/graphics/EngineDrawing.h"
#include "tests/korvan/graphics/TestWindows.h"
#include "tests/korvan2utils/resources/ResourceTestSupport.h"
#include "tools/authoring/WynWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

using namespace Korvan;
using namespace Korvan::Graphics;
using namespace KorvanTest;

namespace
{

// The tests draw rectangles of 8 by 4 pixels, a quarter of this picture, so their edges fall on
// pixel borders.
const int kWidth = 16, kHeight = 8;

// Turns the attributes into colour so that the picture shows how they were read. The uv must
// arrive as plain integers, as it is divided by 255 here; the colour must arrive already scaled to
// 1. The offset is multiplied by w because the later division by w would otherwise shrink or
// stretch it.
const char* const kZebSource = R"(
float4x4 WorldViewProjection;
float4 ScreenSpaceConformOffset;
struct VsIn { float4 position : K_POSITION; float2 uv : K_TEXCOORD0; float4 colour : K_COLOR; };
struct VsOut { float4 position : POSITION; float4 colour : TEXCOORD0; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    o.position = mul(WorldViewProjection, i.position);
    o.position.xy += ScreenSpaceConformOffset.xy * o.position.w;
    o.colour = float4(i.uv.x / 255.0, i.uv.y / 255.0, i.colour.y, 1.0);
    return o;
}
float4 psMain(VsOut i) : COLOR { return i.colour; }
)";

// Paints one flat colour taken from Diffuse, which the test sets nowhere but in the scene's
// material.
const char* const kSceneSource = R"(
float4x4 WorldViewProjection;
float4 ScreenSpaceConformOffset;
float3 Diffuse;
float4 vsMain(float4 position : K_POSITION) : POSITION
{
    float4 p = mul(WorldViewProjection, position);
    p.xy += ScreenSpaceConformOffset.xy * p.w;
    return p;
}
float4 psMain() : COLOR { return float4(Diffuse, 1.0); }
)";

// Alpha is always full. The parts are not masked, so each must lie in 0 to 255: Argb(255, 128, 64)
// is 0xffff8040.
uint32_t Argb(int r, int g, int b)
{
    return 0xff000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b);
}

// Pixel coordinates (y down) to clip space; the shaders add the device's half-pixel offset themselves.
Math::Matrix4 PixelProjection(int width, int height)
{
    // The translation sits in elements 12 and 13. For 16 by 8 pixels the scales are 0.125 and
    // -0.25, so pixel (0, 0) goes to (-1, 1), the top left, and (8, 4) to (0, 0), the centre.
    Math::Matrix4 m = Math::Matrix4::CreateIdentity();
    m[0] = 2.0f / width;
    m[5] = -2.0f / height;
    m[12] = -1.0f;
    m[13] = 1.0f;
    return m;
}

// Corners of a rectangle of pixels as two triangles' worth of vertices, top-left first.
std::vector<float> Corners(float left, float top, float right, float bottom)
{
    // The order is top left, top right, bottom left, bottom right, which the indices 0, 1, 2, 2,
    // 1, 3 turn into two triangles. The depth of 0.5 lies inside Direct3D's range of 0 to 1, so
    // nothing is clipped.
    return {left, top, 0.5f, right, top, 0.5f, left, bottom, 0.5f, right, bottom, 0.5f};
}

// Draws every drawable it is handed with the program and state on top.
class DrawingEffect : public Utils::Effect
{
public:
    void ApplyToDrawable(Utils::Drawable* drawable, Utils::State* state) override
    {
        // Begin() comes after the traversal has pushed its values, so the draw uses the program
        // and transform of this very node.
        state->Begin();
        drawable->Draw();
        state->End();
        draws++;
    }
    int draws = 0;
};

class SceneFilesDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = TestWindows::Make(kWidth, kHeight);
        // A failed assertion leaves SetUp at once, but TearDown still runs; that is why it tests
        // each pointer for null.
        ASSERT_NE(nullptr, window);
        Managed<Device::Factory> factory(DX9DeviceFactory::Create());
        device = factory->CreateDevice(window, DepthStencilFormatD24S8, 0, 0);
        state = new Utils::State;
        state->GraphicsDevice.Push(device);
        state->Resolution.Push(Math::Vector2t<int>(kWidth, kHeight));
        state->Projection.Push(PixelProjection(kWidth, kHeight));
        // Clears to black with alpha 1, so that untouched pixels read back as Argb(0, 0, 0).
        device->Clear(ClearFlagColor, 0, 0, 0, 1, 1, 0);
    }

    void TearDown() override
    {
        // Released in the reverse order of creation: the state uses the device, and the device
        // draws to the window.
        if (state)
            state->Release();
        if (device)
            device->Release();
        if (window)
            window->Release();
        // Checked after the state and device are released, so an entry left by a test shows up
        // here.
        EXPECT_EQ(ParameterSetCache.GetCount(), 0);
    }

    void ExpectPicture(std::function<uint32_t(int, int)> expected)
    {
        std::vector<uint32_t> pixels = EngineDrawing::Read(device, device->GetBackBuffer());
        // Guards the indexing below. In a helper this assertion returns from the helper only, not
        // from the test.
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
        std::string wrong;
        for (int y = 0; y < kHeight; y++)
        {
            for (int x = 0; x < kWidth; x++)
            {
                char cell[16];
                const uint32_t p = pixels[static_cast<size_t>(y * kWidth + x)];
                // Each cell is seven characters wide, either "ok" or the colour in hex, so the
                // columns line up. The comparison covers alpha but the printed colour leaves it
                // out, so a pixel may look right and still be listed as wrong.
                std::snprintf(cell, sizeof cell, p == expected(x, y) ? " ok    " : " %06x", p & 0xffffff);
                wrong += cell;
            }
            wrong += "\n";
        }
        // The table is complete before this pass, so the first differing pixel is enough to report
        // the whole picture, once.
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
                if (pixels[static_cast<size_t>(y * kWidth + x)] != expected(x, y))
                {
                    ADD_FAILURE() << "the picture differs:\n" << wrong;
                    return;
                }
    }

    Window* window = nullptr;
    Device* device = nullptr;
    Utils::State* state = nullptr;
};

TEST_F(SceneFilesDrawing, AZebGeometryOfFloatAndInt16AttributesDrawsItsSubMeshes)
{
    Authoring::ZebGeometry g;
    g.vertexCount = 8;
    Authoring::ZebAttribute position;
    position.components = 3;
    // Vertices 0 to 3 form the left rectangle and 4 to 7 the right one. The attributes below
    // follow the same order.
    std::vector<float> corners = Corners(0, 0, 8, 4);
    std::vector<float> right = Corners(8, 0, 16, 4);
    corners.insert(corners.end(), right.begin(), right.end());
    position.data = Authoring::FloatData(corners);
    Authoring::ZebAttribute uv;
    uv.semantic = "TEXCOORD0";
    uv.dataType = "int16";
    uv.components = 2;
    // The first four vertices hold (255, 0), full red, and the last four (0, 128), a green of 128
    // after the shader's division.
    uv.data = Authoring::Int16Data({255, 0, 255, 0, 255, 0, 255, 0, 0, 128, 0, 128, 0, 128, 0, 128});
    Authoring::ZebAttribute colour;
    colour.semantic = "K_COLOR";
    colour.dataType = "short";
    colour.remap = "normalize";
    colour.components = 4;
    std::vector<int16_t> colours;
    // Normalising maps 32767 to 1. The second component becomes blue, so the left vertices add
    // full blue to their red and the right ones add none.
    for (int v = 0; v < 8; v++)
        colours.insert(colours.end(), {0, static_cast<int16_t>(v < 4 ? 32767 : 0), 0, 32767});
    colour.data = Authoring::Int16Data(colours);
    g.attributes = {position, uv, colour};
    g.indexType = "int16";
    g.indices = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    // The second sub-mesh starts at index 6 and uses vertices 4 up to but not including 8. Its
    // indices already count from the start of the vertex buffer.
    g.subMeshes = {Authoring::ZebSubMesh{"triangles", 0, 4, 6, 0},
                   Authoring::ZebSubMesh{"triangles", 6, 8, 6, 4}};

    Managed<IO::Stream> stream(MakeStream(Authoring::WriteZeb(g)));
    Managed<Utils::Geometry> geometry(Utils::Loaders::Zeb::LoadGeometry(
        Utils::Resource<IO::Stream, Utils::ResourceTypeInputStream>(stream.Get()), device));
    Managed<Shader> vs(device->CreateShader(ShaderTypeVertex, 0, "vsMain", 0, kZebSource));
    Managed<Shader> ps(device->CreateShader(ShaderTypePixel, 0, "psMain", 0, kZebSource));
    Managed<Program> program(device->CreateProgram(vs.Get(), ps.Get()));
    // No effect is involved here: the program is pushed before Begin(), which applies the state,
    // and popped only after End().
    state->GraphicsProgram.Push(program.Get());
    state->Begin();
    geometry->Draw();
    state->End();
    state->GraphicsProgram.Pop();
    // The top half shows magenta beside green. The lower half was never drawn and keeps the clear
    // colour.
    ExpectPicture([](int x, int y)
                  { return y >= 4  ? Argb(0, 0, 0)
                           : x < 8 ? Argb(255, 0, 255)
                                   : Argb(0, 128, 0); });
}

TEST_F(SceneFilesDrawing, AWynmlSceneDrawsItsImportedGeometryWithItsMaterialWhereItMovedIt)
{
    Authoring::ZebGeometry g;
    g.vertexCount = 4;
    Authoring::ZebAttribute position;
    position.components = 3;
    position.data = Authoring::FloatData(Corners(0, 0, 8, 4));
    g.attributes = {position};
    g.indices = {0, 1, 2, 2, 1, 3};
    g.subMeshes = {Authoring::ZebSubMesh{"triangles", 0, 4, 6, 0}};

    ScratchFolder scratch("wynml_drawing");
    // The scene names the other two entries by their file names, so these must match the desc
    // values. The geometry is written at the top left and gets its place only from the translate.
    WriteZip(
        scratch.File("data.zip"),
        {{"lib.wyn", Authoring::WynWriter().Geometry("quad", g).Bytes(), true},
         {"flat.cg", kSceneSource, true},
         {"room.wynml",
          "<wynml><import desc=\"lib.wyn\"/><material id=\"m\"><diffuse value=\"1, 0.5, 0.25\"/>"
          "<program desc=\"flat.cg\"/></material><translate value=\"(8, 4, 0)\"><apply_material id=\"m\">"
          "<draw_geometry id=\"quad\"/></apply_material></translate></wynml>",
          true}});
    {
        // The inner block ends the use of the proxy, scene and archive before the scratch folder
        // is removed and before TearDown checks the cache.
        Utils::DefaultResourceProxy proxy;
        proxy.SetGlobal();
        Managed<IO::FileSystem> archive(
            Utils::Loaders::ZipFileSystem::Create(String(scratch.File("data.zip").c_str())));
        proxy.SetFileSystem(archive.Get());
        proxy.SetGraphicsDevice(device);
        Utils::Resource<Utils::Scene, Utils::ResourceTypeScene> scene(&proxy, "room.wynml");
        DrawingEffect effect;
        // The traversal hands its drawables to the effect on top of this stack, so it is pushed
        // first. It lives on the stack here and must be popped before the block ends.
        state->TargetEffect.Push(&effect);
        scene.Get()->Traverse(state);
        state->TargetEffect.Pop();
        EXPECT_EQ(effect.draws, 1);
        // The move by (8, 4) puts the rectangle in the lower right quarter. The diffuse 1, 0.5,
        // 0.25 becomes 255, 127.5 and 63.75, which round to 255, 128 and 64.
        ExpectPicture([](int x, int y) { return x >= 8 && y >= 4 ? Argb(255, 128, 64) : Argb(0, 0, 0); });
    }
}

} // namespace
