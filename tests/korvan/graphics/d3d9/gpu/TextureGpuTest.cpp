// Textures of the Direct3D 9 backend on the real stand-in device: uploads read back per format and level,
// red and blue where shaders expect them, cube faces, automatic and uploaded mip levels.
#include "korvan/core/Exception.h"
#include "korvan/graphics/d3d9/D3D9SamplerState.h"
#include "korvan/graphics/d3d9/D3D9Surface.h"
#include "korvan/graphics/d3d9/D3D9Texture2D.h"
#include "korvan/graphics/d3d9/D3D9TextureCube.h"
#include "tests/korvan/graphics/d3d9/gpu/GpuFixture.h"

#include <string>

using namespace Korvan;
using namespace Korvan::Graphics;
using Bytes = std::vector<unsigned char>;

namespace
{
class TextureGpuTest : public gpu::GpuFixture
{
protected:
    // The rows of a level as the texture holds them.
    Bytes ReadLevel(D3D9Texture2D* texture, int level, int rows, int rowBytes)
    {
        // Zeroed first, so that a failed lock leaves pBits null. The function then returns no
        // bytes and the caller's comparison fails, instead of a read through a bad pointer.
        D3DLOCKED_RECT locked = {};
        EXPECT_EQ(D3D_OK, texture->GetD3DTexture()->LockRect(level, &locked, nullptr, D3DLOCK_READONLY));
        Bytes out;
        if (!locked.pBits)
            return out;
        for (int y = 0; y < rows; ++y)
        {
            // The device chooses the pitch, which can be larger than rowBytes. For DXT formats a
            // row is a row of blocks.
            const unsigned char* row = static_cast<const unsigned char*>(locked.pBits) + y * locked.Pitch;
            out.insert(out.end(), row, row + rowBytes);
        }
        texture->GetD3DTexture()->UnlockRect(level);
        return out;
    }

    // Makes a state that reads single texels. maxMipLevel is the finest level the sampler may use;
    // a texture no larger than the quad would otherwise be read at level 0, so exactly this level
    // is shown. The caller owns the result.
    D3D9SamplerState* PointSampling(float maxMipLevel)
    {
        SamplerStateDescriptor d;
        d.magFilter = d.minFilter = d.mipFilter = FilterModePoint;
        d.addressU = d.addressV = d.addressW = AddressModeClamp;
        d.maxMipLevel = maxMipLevel;
        return new D3D9SamplerState(d);
    }

    void DrawSampled(Texture* texture, SamplerState* state)
    {
        // Compiled at the first draw and kept for the rest of the test. The flag does not notice a
        // later MakeProgram, which would replace the fixture's program, so a test should use
        // either DrawSampled or a program of its own.
        if (!sampling)
            sampling = MakeProgram(sampledSource);
        program->GetParameter(String("Image"))->SetTexture(texture, state);
        DrawQuad();
    }

    // Not owned: it points to the program that the fixture holds.
    D3D9Program* sampling = nullptr;
    static constexpr const char* sampledSource = R"(
sampler2D Image;
struct VsIn { float4 position : K_POSITION; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VsOut vsMain(VsIn i) { VsOut o; o.position = i.position; o.uv = i.uv; return o; }
float4 psMain(VsOut i) : COLOR { return tex2D(Image, i.uv); }
)";
};

// Steps by 7 and wraps at 256: 1, 8, 15 and so on. As 7 and 256 have no common factor, the first
// 256 values are all different.
Bytes Counting(size_t count, int start = 1)
{
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(start + 7 * i);
    return bytes;
}

// A DXT1 block of one opaque colour (RGB 5:6:5).
Bytes SolidDxt1(uint16_t colour)
{
    // A block is two 16-bit colours, low byte first, and 4 bytes of 2-bit indices. All indices are
    // 0, so all 16 pixels take the first colour. Red, 0xF800, gives 00 F8 00 F8 and four zeros.
    const unsigned char lo = colour & 255, hi = colour >> 8;
    return {lo, hi, lo, hi, 0, 0, 0, 0};
}
} // namespace

TEST_F(TextureGpuTest, UploadsReadBackPerFormatAndLevel)
{
    // These eight values are 16 bytes, which serve as two rows of four R16F pixels or as one row
    // of two RGBA16F pixels. The eight floats below likewise fill four rows of 8 bytes or one of
    // 32.
    const uint16_t halves[] = {0x3C00, 0xC000, 0x3800, 0x0000, 0x4200, 0xBC00, 0x3400, 0x4000};
    const float floats[] = {0.25f, -3.5f, 1e6f, 0.0f, -1.0f, 2.0f, 0.5f, 8.0f};
    Bytes halfBytes(reinterpret_cast<const unsigned char*>(halves),
                    reinterpret_cast<const unsigned char*>(halves) + sizeof halves);
    Bytes floatBytes(reinterpret_cast<const unsigned char*>(floats),
                     reinterpret_cast<const unsigned char*>(floats) + sizeof floats);
    struct Case
    {
        const char* name;
        PixelFormat format;
        int width, height, level;
        // Rows and bytes as they lie in the level. DXT3 of 6 x 6 is rounded up to 2 x 2 blocks of
        // 16 bytes, so 2 rows of 32. Level 2 of the 8 x 4 DXT5 texture is 2 x 1 pixels, held in
        // one block of 16.
        int rows, rowBytes;
        Bytes pixels;
    };
    const Case cases[] = {
        {"R16F", PixelFormatR16F, 4, 2, 0, 2, 8, halfBytes},
        {"RGBA16F", PixelFormatRGBA16F, 2, 1, 0, 1, 16, halfBytes},
        {"R32F", PixelFormatR32F, 2, 4, 0, 4, 8, floatBytes},
        {"RGBA32F", PixelFormatRGBA32F, 2, 1, 0, 1, 32, floatBytes},
        {"L8 of odd width", PixelFormatLuminance8, 3, 3, 0, 3, 3, Counting(9)},
        {"DXT1", PixelFormatDXT1, 8, 8, 0, 2, 16, Counting(32)},
        {"DXT3 of partial blocks", PixelFormatDXT3, 6, 6, 0, 2, 32, Counting(64)},
        {"DXT5", PixelFormatDXT5, 8, 4, 0, 1, 32, Counting(32)},
        // Levels smaller than a block still hold a whole block.
        {"DXT1 level of 2x2", PixelFormatDXT1, 8, 8, 2, 1, 8, Counting(8, 3)},
        {"DXT1 level of 1x1", PixelFormatDXT1, 8, 8, 3, 1, 8, Counting(8, 5)},
        {"DXT5 level of 2x1", PixelFormatDXT5, 8, 4, 2, 1, 16, Counting(16, 9)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Managed<D3D9Texture2D> texture(new D3D9Texture2D(device, c.width, c.height, c.format, false));
        texture->SetData(c.level, c.pixels.data(), false);
        // The bytes must come back unchanged. RGBA8 is not in the table because its red and blue
        // are stored the other way round; the next test covers it.
        EXPECT_EQ(c.pixels, ReadLevel(texture.operator->(), c.level, c.rows, c.rowBytes));
    }
}

TEST_F(TextureGpuTest, RGBA8IsStoredAsDirect3DsBGRAAndSampledAsRGBA)
{
    // Red, green, blue and white (with alpha 255), row 0 first.
    Bytes pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // Kept to show that SetData leaves the caller's pixels as they were.
    const Bytes original = pixels;
    Managed<D3D9Texture2D> texture(new D3D9Texture2D(device, 2, 2, PixelFormatRGBA8, false));
    texture->SetData(0, pixels.data(), false);
    EXPECT_EQ(original, pixels);
    // Red, 255 0 0 255, lies in the texture as 0 0 255 255, while green and white look the same in
    // both orders.
    EXPECT_EQ((Bytes{0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255}),
              ReadLevel(texture.operator->(), 0, 2, 8));

    Managed<D3D9SamplerState> state(PointSampling(0));
    DrawSampled(texture.operator->(), state.operator->());
    // Each of the 2 x 2 texels covers 4 x 4 pixels of the back buffer, so one pixel from each
    // quarter is enough. Red appears as red again, which shows that the swap at upload and the
    // format cancel out.
    gpu::ExpectColour(Pixel(1, 1), 255, 0, 0);
    gpu::ExpectColour(Pixel(6, 1), 0, 255, 0);
    gpu::ExpectColour(Pixel(1, 6), 0, 0, 255);
    gpu::ExpectColour(Pixel(6, 6), 255, 255, 255);
}

TEST_F(TextureGpuTest, AutomaticMipmapsShowOnlyLevelZeroAndAverageBelowIt)
{
    Bytes pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Managed<D3D9Texture2D> texture(new D3D9Texture2D(device, 2, 2, PixelFormatRGBA8, false));
    // The flag has the device build level 1 from the four pixels just uploaded.
    texture->SetData(0, pixels.data(), true);
    // Level 1 is made by the device, not written.
    try
    {
        // With automatic mipmaps only level 0 can be locked. The refusal reaches the caller as the
        // general lock error with code 0.
        texture->SetData(1, pixels.data(), false);
        ADD_FAILURE() << "level 1 of an automatic chain was writable";
    }
    catch (const Exception& e)
    {
        EXPECT_STREQ("Error locking the texture", e.GetMessage().GetCString());
        EXPECT_EQ(0, e.GetCode());
    }
    // Level 1 is a single pixel. Each channel is 255 in two of the four pixels, so the average is
    // 510 / 4 = 127.5, and the check allows one step of rounding.
    Managed<D3D9SamplerState> state(PointSampling(1));
    DrawSampled(texture.operator->(), state.operator->());
    gpu::ExpectColour(Pixel(3, 3), 128, 128, 128);
}

// Fills each of the four levels of an 8 x 8 DXT1 texture with its own colour and then shows them
// one at a time. Unlike the RGBA8 chain above, levels below 0 take uploads here.
TEST_F(TextureGpuTest, CompressedMipLevelsAreSampledAsUploaded)
{
    Managed<D3D9Texture2D> texture(new D3D9Texture2D(device, 8, 8, PixelFormatDXT1, false));
    const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF}; // red, green, blue, white
    for (int level = 0; level < 4; ++level)
    {
        Bytes blocks;
        // Level 0 has 2 x 2 blocks. Levels 1 to 3, of 4, 2 and 1 pixels, are one block each.
        const int count = level == 0 ? 4 : 1;
        for (int b = 0; b < count; ++b)
        {
            Bytes block = SolidDxt1(colours[level]);
            blocks.insert(blocks.end(), block.begin(), block.end());
        }
        texture->SetData(level, blocks.data(), false);
    }
    const int expected[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int level = 0; level < 4; ++level)
    {
        SCOPED_TRACE(level);
        // A new state for each level moves the finest permitted level on, so that level's colour
        // fills the quad.
        Managed<D3D9SamplerState> state(PointSampling(static_cast<float>(level)));
        DrawSampled(texture.operator->(), state.operator->());
        gpu::ExpectColour(Pixel(4, 4), expected[level][0], expected[level][1], expected[level][2]);
    }
}

// The direction is the same for the whole quad, so every pixel samples the same face and any one
// of them can be checked.
TEST_F(TextureGpuTest, CubeFacesAreSampledInTheirDirections)
{
    MakeProgram(R"(
samplerCUBE Sky;
float3 Direction;
struct VsIn { float4 position : K_POSITION; };
float4 vsMain(VsIn i) : POSITION { return i.position; }
float4 psMain() : COLOR { return texCUBE(Sky, Direction); }
)");
    Managed<D3D9TextureCube> cube(new D3D9TextureCube(device, 1, PixelFormatRGBA8, false));
    for (int face = 0; face < 6; ++face)
    {
        // Each face gets its own colour, and the values stay within a byte: face 5 is 200, 50, 88.
        const Bytes pixel = {static_cast<unsigned char>(40 * face),
                             static_cast<unsigned char>(250 - 40 * face),
                             static_cast<unsigned char>(17 * face + 3), 255};
        cube->SetData(static_cast<CubeFace>(face), 0, pixel.data(), false);
    }
    // In the engine's order of faces, the three positive axes first, so the index is the face
    // number used for the upload.
    const Math::Vector3t<float> directions[6] = {{1, 0, 0},  {0, 1, 0},  {0, 0, 1},
                                                 {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    program->GetParameter(String("Sky"))->SetTexture(cube.operator->());
    for (int face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        program->GetParameter(String("Direction"))->SetFloat3Array(1, &directions[face]);
        // The quad covers the whole back buffer and replaces the previous face's colour, so no
        // clear is needed between draws.
        DrawQuad();
        gpu::ExpectColour(Pixel(4, 4), 40 * face, 250 - 40 * face, 17 * face + 3);
    }
}

TEST_F(TextureGpuTest, SurfacesOfRenderableTexturesAreTargetsAndCopyDestinations)
{
    // One program reads both textures: UseImage 0 shows the cube and 1 the 2D texture.
    MakeProgram(R"(
samplerCUBE Sky;
sampler2D Image;
float3 Direction;
float UseImage;
struct VsIn { float4 position : K_POSITION; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VsOut vsMain(VsIn i) { VsOut o; o.position = i.position; o.uv = i.uv; return o; }
float4 psMain(VsOut i) : COLOR { return lerp(texCUBE(Sky, Direction), tex2D(Image, i.uv), UseImage); }
)");
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(D3D_OK, device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
    Managed<D3D9Surface> backBuffer(new D3D9Surface(device, back, true));

    // Each face of a renderable cube is cleared through its own surface.
    Managed<D3D9TextureCube> cube(new D3D9TextureCube(device, 4, PixelFormatRGBA8, true));
    for (int face = 0; face < 6; ++face)
    {
        auto* surface = static_cast<D3D9Surface*>(cube->GetSurface(static_cast<CubeFace>(face), 0));
        EXPECT_EQ(4, surface->GetWidth());
        // The clear below works on the current target, so each face has to be set before it is
        // cleared.
        device->SetRenderTarget(0, surface->GetD3DSurface());
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 40 * face, 250 - 40 * face, 7), 1.0f,
                      0);
    }
    // Without this the next clear and the quads would go to the last face instead of the back
    // buffer. Setting a target also resets the viewport to its size, here from 4 x 4 back to 8 x
    // 8.
    device->SetRenderTarget(0, back);

    // A renderable 2D texture's level 0 receives a stretched copy of the back buffer.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 10, 20, 30), 1.0f, 0);
    Managed<D3D9Texture2D> texture(new D3D9Texture2D(device, 16, 16, PixelFormatRGBA8, true));
    const Math::Rect from(0, 0, kSize, kSize);
    const Math::Rect to(0, 0, 16, 16);
    // The copy has to come before the quads, which overwrite the back buffer. It stretches 8 x 8
    // to 16 x 16 pixels; the source is one colour, so the filter does not change the result.
    texture->GetSurface(0)->Copy(backBuffer.operator->(), from, to, FilterModePoint);

    Managed<D3D9SamplerState> state(PointSampling(0));
    program->GetParameter(String("Sky"))->SetTexture(cube.operator->(), state.operator->());
    program->GetParameter(String("Image"))->SetTexture(texture.operator->(), state.operator->());
    const Math::Vector3t<float> directions[6] = {{1, 0, 0},  {0, 1, 0},  {0, 0, 1},
                                                 {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    const float off = 0.0f, on = 1.0f;
    program->GetParameter(String("UseImage"))->SetFloatArray(1, &off);
    for (int face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        program->GetParameter(String("Direction"))->SetFloat3Array(1, &directions[face]);
        DrawQuad();
        gpu::ExpectColour(Pixel(4, 4), 40 * face, 250 - 40 * face, 7);
    }
    program->GetParameter(String("UseImage"))->SetFloatArray(1, &on);
    DrawQuad();
    // The back buffer last showed face 5 (200, 50, 7), so 10, 20, 30 can come only from the copied
    // texture.
    gpu::ExpectColour(Pixel(2, 5), 10, 20, 30);
}
