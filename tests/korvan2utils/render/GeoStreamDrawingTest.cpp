// The vertex stream drawing on the real Direct3D 9 device: the full-screen quad puts texture coordinate
// (0, 0) at the bottom left, so it shows a picture upside down compared with a quad that has it at the top
// left, as the filters' quad has.
#include "korvan/core/Managed.h"
#include "korvan/platform/StaticTables.h"
#include "korvan2utils/render/GeoStream.h"
#include "korvan2utils/render/State.h"
#include "tests/korvan/graphics/EngineDrawing.h"
#include "tests/korvan/graphics/TestWindows.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Korvan;
using namespace Korvan::Graphics;

namespace
{
// The size is small enough that Texel can give each column its own red byte and each row its own
// green byte.
const int kWidth = 16, kHeight = 8;

// Both stages come from this one text; SetUp picks vsMain or psMain as the entry point. The pixel
// shader returns the sampled texel unchanged, which is what lets the back buffer be compared with
// the picture bit for bit.
const char* const kSource = R"(
float4 ScreenSpaceConformOffset;
float4 ViewportConformFactor;
sampler2D DiffuseMap;
struct VsIn { float4 position : K_POSITION; float4 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    o.position = i.position * ViewportConformFactor + ScreenSpaceConformOffset;
    o.uv = i.uv.xy;
    return o;
}
float4 psMain(VsOut i) : COLOR { return tex2D(DiffuseMap, i.uv); }
)";

// Every texel differs from every other, in each row and each column.
uint32_t Texel(int x, int y)
{
    // Red is at most 15 * 16 + 8 = 248 and green at most 7 * 32 + 16 = 240, so neither spills into
    // the byte above it. Texel (1, 2) has red 24, green 80 and blue 7 + 26 = 33, which gives
    // 0xFF185021.
    return 0xFF000000u | static_cast<uint32_t>(x * 16 + 8) << 16 | static_cast<uint32_t>(y * 32 + 16) << 8 |
           static_cast<uint32_t>((x * 7 + y * 13) % 256);
}

class GeoStreamDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = TestWindows::Make(kWidth, kHeight);
        // A failed assertion here ends SetUp with the later pointers still null. TearDown runs
        // even then, so it has to cope with nulls.
        ASSERT_NE(nullptr, window);
        Managed<Device::Factory> factory(DX9DeviceFactory::Create());
        device = factory->CreateDevice(window, DepthStencilFormatD24S8, 0, 0);
        Managed<Shader> vs(device->CreateShader(ShaderTypeVertex, 0, "vsMain", 0, kSource));
        Managed<Shader> ps(device->CreateShader(ShaderTypePixel, 0, "psMain", 0, kSource));
        program = device->CreateProgram(vs.Get(), ps.Get());
        std::vector<unsigned char> bytes;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                // Texel packs alpha, red, green, blue from the high byte down, while the texture
                // wants red first and alpha last. 0xFF185021 is therefore stored as 0x18, 0x50,
                // 0x21, 0xFF.
                const uint32_t t = Texel(x, y);
                bytes.insert(bytes.end(),
                             {static_cast<unsigned char>(t >> 16), static_cast<unsigned char>(t >> 8),
                              static_cast<unsigned char>(t), static_cast<unsigned char>(t >> 24)});
            }
        picture = device->CreateTexture2D(kWidth, kHeight, PixelFormatRGBA8, false);
        picture->SetData(0, bytes.data(), false);
        state = new Utils::State;
        state->GraphicsDevice.Push(device);
        state->GraphicsProgram.Push(program);
        state->DiffuseMap.Push(picture);
    }

    void TearDown() override
    {
        // The order matters: the state goes first because it was given the picture, the program
        // and the device, and the window goes last because the device was created on it.
        for (Object* o : std::initializer_list<Object*>{state, picture, program, device, window})
            if (o)
                o->Release();
        // Checked after the releases, since parameter sets may legitimately exist while the
        // objects above are alive.
        EXPECT_EQ(ParameterSetCache.GetCount(), 0);
    }

    // The back buffer after the stream drew between Begin and End; flipped reads the picture bottom up.
    void ExpectPicture(bool flipped, const char* where)
    {
        const std::vector<uint32_t> pixels = EngineDrawing::Read(device, device->GetBackBuffer());
        // Must stop the function on a mismatch, because the loop below indexes pixels without a
        // further check.
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                // Flipped maps row 0 to row 7 and row 7 to row 0. As rows differ in green, a
                // picture the wrong way up fails at every pixel.
                const uint32_t expected = Texel(x, flipped ? kHeight - 1 - y : y);
                // The counter rises only for mismatches, because && skips it when the pixel is
                // right. The first four are printed and the rest only counted, so a fully wrong
                // picture does not flood the log.
                if (pixels[y * kWidth + x] != expected && wrong++ < 4)
                    ADD_FAILURE() << where << ": pixel (" << x << ", " << y << ") is " << std::hex
                                  << pixels[y * kWidth + x] << ", expected " << expected;
            }
        EXPECT_EQ(wrong, 0) << where;
    }

    Window* window = nullptr;
    Device* device = nullptr;
    Program* program = nullptr;
    Texture2D* picture = nullptr;
    Utils::State* state = nullptr;
};

TEST_F(GeoStreamDrawingTest, TheFullscreenQuadShowsAPictureUpsideDownComparedWithTheFiltersQuad)
{
    // Six vertices are just enough for two triangles. The stream is local, so it is destroyed
    // before TearDown releases the device.
    Utils::GeoStream stream(device, 6);
    device->Clear(ClearFlagColor, 0, 0, 0, 1, 1, 0);
    state->Begin();
    stream.DrawFullscreenQuad(0, 0, 0, 0);
    state->End();
    ExpectPicture(true, "full-screen quad");

    // The filters' quad: texture coordinate (0, 0) at the top left, uploaded once and drawn again.
    const float corners[6][4] = {{-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0},
                                 {-1, -1, 0, 1}, {1, 1, 1, 0},  {-1, 1, 0, 0}};
    stream.Begin(PrimitiveTypeTriangles);
    for (const auto& c : corners)
    {
        // The coordinate has to be set before the position, because Vertex is what emits the
        // record with the values current at that moment.
        stream.TexCoord(Math::Vector4t<float>(c[2], c[3], 0, 0));
        stream.Vertex(c[0], c[1], 0, 1);
    }
    // With false, End uploads without drawing, which leaves both draws to the loop below.
    stream.End(false);
    for (int round = 0; round < 2; round++)
    {
        // Without this clear, the second round could pass on the picture left by the first even if
        // its Draw did nothing.
        device->Clear(ClearFlagColor, 0, 0, 0, 1, 1, 0);
        state->Begin();
        stream.Draw();
        state->End();
        ExpectPicture(false, "quad of the filters");
    }
}

} // namespace
