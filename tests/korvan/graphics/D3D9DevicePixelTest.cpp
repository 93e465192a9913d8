// The Direct3D 9 device drawing on the graphics stand-in, checked by reading the pixels back: clears, an
// HLSL program with parameters set by name drawing an indexed textured quad into the back buffer and into a
// render-target texture that is then sampled, orientation, texel-to-pixel mapping, depth, culling,
// multisampled targets resolved by a copy (with the most samples the GL driver makes), cube faces and the
// closed-window answer of Present.
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/platform/WindowProc.h"
#include "tests/compat/d3d9/GlSampleCounts.h"
#include "tests/korvan/graphics/EngineDrawing.h"
#include "tests/korvan/graphics/TestWindows.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Korvan;
using namespace Korvan::Graphics;
using EngineDrawing::Vertex;

namespace
{
// The size keeps the colours of Texel within a byte: red reaches 15 * 16 = 240, green 7 * 32 = 224
// and blue 128 + 15 + 7 = 150.
const int kWidth = 16, kHeight = 8;

uint32_t Argb(int r, int g, int b, int a = 255)
{
    // Alpha is cast before the shift because 255 << 24 does not fit a signed int.
    return (static_cast<uint32_t>(a) << 24) | (r << 16) | (g << 8) | b;
}

// The test picture: every texel different, red by column, green by row.
uint32_t Texel(int x, int y)
{
    return Argb(x * 16, y * 32, 0x80 + x + y);
}

// Each test gets a fresh window and device with the layout, the buffers and two programs ready.
// Tests then choose targets and states, call Use, draw, and read the pixels back.
class D3D9DevicePixelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = TestWindows::Make(kWidth, kHeight);
        ASSERT_NE(nullptr, window);
        // The factory is released when SetUp ends, while the device lives on until TearDown.
        Managed<Device::Factory> factory(DX9DeviceFactory::Create());
        device = factory->CreateDevice(window, DepthStencilFormatD24S8, 0, 0);
        // Position is four floats from byte 0, and the texture coordinate is two floats from byte
        // 16, right behind them. These offsets must match the memory layout of Vertex.
        const InputElementDescriptor elements[] = {
            InputElementDescriptor(SemanticPosition, 0, 4, 0, DataTypeFloat32, false),
            InputElementDescriptor(SemanticTexcoord0, 0, 2, 16, DataTypeFloat32, false)};
        layout = device->CreateInputLayout(elements, 2);
        device->SetInputLayout(layout);
        // There is room for 16 vertices and 12 two-byte indices. DrawQuad writes from offset 0
        // every time, so a draw overwrites the data of the one before.
        vertices = device->CreateVertexBuffer(BufferModeDynamic, 16 * sizeof(Vertex), sizeof(Vertex));
        indices = device->CreateIndexBuffer(BufferModeDynamic, 12 * 2, 2);
        device->SetVertexBuffer(0, vertices);
        device->SetIndexBuffer(indices);
        textured = MakeProgram("psMain");
        solid = MakeProgram("psSolid");
        // Point filtering without mip levels gives every pixel the colour of a single texel, so
        // the tests can compare exact values. Clamping keeps the far edge from bleeding in at the
        // border.
        SamplerStateDescriptor point;
        point.magFilter = point.minFilter = FilterModePoint;
        point.mipFilter = FilterModeNone;
        point.addressU = point.addressV = AddressModeClamp;
        pointSampler = device->CreateSamplerState(point);
    }

    void TearDown() override
    {
        // Everything made by the device is released before the device itself, and the window it
        // draws to goes last. The null checks matter because a failed assertion in SetUp leaves
        // later members null, and TearDown still runs.
        for (Object* o :
             std::initializer_list<Object*>{pointSampler, solid, textured, indices, vertices, layout, device})
            if (o)
                o->Release();
        if (window)
            window->Release();
    }

    Program* MakeProgram(const char* pixelEntry)
    {
        // Both shaders are released on return, so the program has to work without the caller's
        // references. The caller owns the program.
        Managed<Shader> vs(device->CreateShader(ShaderTypeVertex, 0, "vsMain", 0, EngineDrawing::kSource));
        Managed<Shader> ps(device->CreateShader(ShaderTypePixel, 0, pixelEntry, 0, EngineDrawing::kSource));
        return device->CreateProgram(vs.Get(), ps.Get());
    }

    // Binds the program with the pixel transform of a target of the given size and a tint.
    void Use(Program* program, int width, int height,
             Math::Vector4t<float> tint = Math::Vector4t<float>(1, 1, 1, 1))
    {
        // The transform depends on the target's size, so call this again after switching to a
        // target of another size. The program must have parameters named Transform and Tint. They
        // keep their values for later draws until set again.
        device->SetProgram(program);
        const Math::Matrix4 transform = EngineDrawing::PixelToClip(width, height);
        program->GetParameter("Transform")->SetMatrix4Array(1, &transform);
        program->GetParameter("Tint")->SetFloat4Array(1, &tint);
    }

    // Draws the quad's two triangles through the index buffer, wound counter-clockwise on screen unless
    // asked otherwise.
    void DrawQuad(const std::vector<Vertex>& quad, bool clockwise = false)
    {
        vertices->SetData(quad.data(), 0, static_cast<int>(quad.size() * sizeof(Vertex)));
        // Both orders make the same two triangles, which share the edge from corner 1 to corner 2.
        // Swapping two corners in each triangle reverses its winding.
        const uint16_t ccw[] = {0, 2, 1, 1, 2, 3};
        const uint16_t cw[] = {0, 1, 2, 1, 3, 2};
        indices->SetData(clockwise ? cw : ccw, 0, sizeof(ccw));
        // The call draws six indices over four vertices, so the quad must have exactly four
        // corners.
        device->DrawIndexed(0, 6, 0, 4);
    }

    Texture2D* MakePicture()
    {
        std::vector<unsigned char> bytes;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const uint32_t t = Texel(x, y);
                // RGBA8 data is red, green, blue, alpha in memory.
                bytes.insert(bytes.end(),
                             {static_cast<unsigned char>(t >> 16), static_cast<unsigned char>(t >> 8),
                              static_cast<unsigned char>(t), static_cast<unsigned char>(t >> 24)});
            }
        // The last argument false makes a texture that cannot be a render target, which is enough
        // for sampling. The caller owns the result.
        Texture2D* texture = device->CreateTexture2D(kWidth, kHeight, PixelFormatRGBA8, false);
        texture->SetData(0, bytes.data(), false);
        return texture;
    }

    std::vector<uint32_t> BackBuffer() { return EngineDrawing::Read(device, device->GetBackBuffer()); }

    void ExpectPicture(const std::vector<uint32_t>& pixels, const char* where)
    {
        // A wrong size ends this helper before the loop indexes the pixels, but the calling test
        // goes on.
        ASSERT_EQ(static_cast<size_t>(kWidth * kHeight), pixels.size());
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                // Green values are multiples of 32, so halving them is exact: row 3 has 96 and
                // must read back as 48.
                const uint32_t t = Texel(x, y);
                // Tint (1, 0.5, 1, 1) halves green.
                const uint32_t expected = (t & 0xFFFF00FFu) | (((t >> 8 & 0xFF) / 2) << 8);
                // The counter rises only on a mismatch, so at most four pixels are printed while
                // the total is still checked below.
                if (pixels[y * kWidth + x] != expected && wrong++ < 4)
                    ADD_FAILURE() << where << ": pixel (" << x << ", " << y << ") is " << std::hex
                                  << pixels[y * kWidth + x] << ", expected " << expected;
            }
        EXPECT_EQ(0, wrong) << where;
    }

    Window* window = nullptr;
    Device* device = nullptr;
    InputLayout* layout = nullptr;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    Program* textured = nullptr;
    Program* solid = nullptr;
    SamplerState* pointSampler = nullptr;
};
} // namespace

TEST_F(D3D9DevicePixelTest, ClearPacksTheChannelsAsBytes)
{
    EXPECT_EQ(kWidth, device->GetBackBuffer()->GetWidth());
    EXPECT_EQ(kHeight, device->GetBackBuffer()->GetHeight());
    // Channels outside 0 to 1 are clamped, so 1.5 becomes 255 and -0.2 becomes 0. The fraction is
    // dropped: 0.5 * 255 = 127.5 gives 127.
    device->Clear(ClearFlagColor | ClearFlagDepth, 1.5f, -0.2f, 0.5f, 1.0f, 1.0f, 0);
    const std::vector<uint32_t> pixels = BackBuffer();
    unsigned char bytes[4];
    std::memcpy(bytes, &pixels[0], 4);
    // Read as blue, green, red, alpha bytes: red 255, green 0, blue 127, alpha 255.
    EXPECT_EQ(127, bytes[0]);
    EXPECT_EQ(0, bytes[1]);
    EXPECT_EQ(255, bytes[2]);
    EXPECT_EQ(255, bytes[3]);
    for (uint32_t p : pixels)
        EXPECT_EQ(pixels[0], p);
}

TEST_F(D3D9DevicePixelTest, TexturedQuadLandsTexelForPixelTheRightWayUp)
{
    Managed<Texture2D> picture(MakePicture());
    device->Clear(ClearFlagColor | ClearFlagDepth, 0, 0, 0, 0, 1.0f, 0);
    // The tint halves green because ExpectPicture expects that; it also shows that a parameter set
    // by name reaches the shader.
    Use(textured, kWidth, kHeight, Math::Vector4t<float>(1, 0.5f, 1, 1));
    textured->GetParameter("Image")->SetTexture(picture.Get(), pointSampler);
    DrawQuad(EngineDrawing::Rectangle(0, 0, kWidth, kHeight));
    ExpectPicture(BackBuffer(), "back buffer");
}

TEST_F(D3D9DevicePixelTest, RenderTargetTextureIsDrawnAndThenSampled)
{
    Managed<Texture2D> picture(MakePicture());
    Managed<Texture2D> target(device->CreateTexture2D(kWidth, kHeight, PixelFormatRGBA8, true));
    // The surface belongs to the texture and is not released here, so the texture must stay alive
    // while the surface is in use.
    Surface* surface = target->GetSurface(0);
    // No depth surface is bound, so the clear that follows names colour only.
    device->SetRenderTargets(1, &surface, nullptr);
    // A texture surface counts as one render target, whereas the back buffer, set further down,
    // counts as none.
    EXPECT_EQ(1, device->GetRenderTargetCount());
    // The clear is opaque blue, 255, while the picture's blue ends at 150, so a pixel the quad
    // missed cannot pass for a drawn one.
    device->Clear(ClearFlagColor, 0, 0, 1, 1, 1.0f, 0);
    Use(textured, kWidth, kHeight, Math::Vector4t<float>(1, 0.5f, 1, 1));
    textured->GetParameter("Image")->SetTexture(picture.Get(), pointSampler);
    DrawQuad(EngineDrawing::Rectangle(0, 0, kWidth, kHeight));
    ExpectPicture(EngineDrawing::Read(device, surface), "render target");

    Surface* back = device->GetBackBuffer();
    // The texture must leave the output before it is sampled, since reading a texture that is
    // still the render target gives undefined results.
    device->SetRenderTargets(1, &back, nullptr);
    EXPECT_EQ(0, device->GetRenderTargetCount());
    device->Clear(ClearFlagColor | ClearFlagDepth, 0, 0, 0, 0, 1.0f, 0);
    // This pass keeps the white tint. The target already holds halved green, and halving it again
    // would give a quarter.
    Use(textured, kWidth, kHeight);
    textured->GetParameter("Image")->SetTexture(target.Get(), pointSampler);
    DrawQuad(EngineDrawing::Rectangle(0, 0, kWidth, kHeight));
    ExpectPicture(BackBuffer(), "back buffer sampling the target");
}

TEST_F(D3D9DevicePixelTest, NearerSurfacesHideFartherOnesWithDepthFromZeroToOne)
{
    // The start state tests depth with "less" and writes it.
    device->Clear(ClearFlagColor | ClearFlagDepth, 0, 0, 0, 0, 1.0f, 0);
    // Red at depth 0.5 covers the whole target, green at 0.25 the left half, and blue at 0.75
    // comes last behind both. Blue in the result would mean that drawing order won over depth.
    Use(solid, kWidth, kHeight, Math::Vector4t<float>(1, 0, 0, 1));
    DrawQuad(EngineDrawing::Rectangle(0, 0, kWidth, kHeight, 0.5f));
    Use(solid, kWidth, kHeight, Math::Vector4t<float>(0, 1, 0, 1));
    DrawQuad(EngineDrawing::Rectangle(0, 0, kWidth / 2, kHeight, 0.25f));
    Use(solid, kWidth, kHeight, Math::Vector4t<float>(0, 0, 1, 1));
    DrawQuad(EngineDrawing::Rectangle(0, 0, kWidth, kHeight, 0.75f));
    std::vector<uint32_t> pixels = BackBuffer();
    EXPECT_EQ(Argb(0, 255, 0), pixels[3 * kWidth + 2]) << "the nearest quad";
    EXPECT_EQ(Argb(255, 0, 0), pixels[3 * kWidth + 12]) << "the farther quad drawn later is hidden";

    // z = 0 is the near plane and is drawn; just in front of it or behind z = 1 is clipped.
    struct Case
    {
        float z;
        bool drawn;
    };
    // The far case uses 0.999 and not 1, because the buffer is cleared to 1 and the "less" test
    // would reject an equal depth even without clipping.
    const Case cases[] = {{0.0f, true}, {-0.001f, false}, {0.999f, true}, {1.001f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.z);
        device->Clear(ClearFlagColor | ClearFlagDepth, 0, 0, 0, 0, 1.0f, 0);
        // Use is not called again: the solid program and the blue tint of the last quad above are
        // still set.
        DrawQuad(EngineDrawing::Rectangle(0, 0, kWidth, kHeight, c.z));
        EXPECT_EQ(c.drawn ? Argb(0, 0, 255) : 0u, BackBuffer()[3 * kWidth + 8]);
    }
}

TEST_F(D3D9DevicePixelTest, CullingRemovesTheTrianglesOfTheCulledWinding)
{
    struct Case
    {
        const char* what;
        CullFace cull;
        int counterClockwiseFront;
        bool clockwiseDrawn, counterClockwiseDrawn;
    };
    // A winding that is not the front is the back. With counter-clockwise as front, the clockwise
    // quad is a back face and CullFaceBack removes it; making clockwise the front turns the result
    // round.
    const Case cases[] = {
        {"back faces, counter-clockwise front", CullFaceBack, 1, false, true},
        {"front faces, counter-clockwise front", CullFaceFront, 1, true, false},
        {"back faces, clockwise front", CullFaceBack, 0, true, false},
        {"no culling", CullFaceNone, 1, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RasterizerStateDescriptor d;
        d.cullFace = c.cull;
        d.frontFaceCounterClockwise = c.counterClockwiseFront;
        // The state object lives until the end of the round, so it outlasts both draws and the
        // reading of the pixels.
        Managed<RasterizerState> state(device->CreateRasterizerState(d));
        device->SetRasterizerState(state.Get());
        device->Clear(ClearFlagColor | ClearFlagDepth, 0, 0, 0, 0, 1.0f, 0);
        Use(solid, kWidth, kHeight, Math::Vector4t<float>(1, 1, 1, 1));
        // One frame holds both windings: the clockwise quad fills columns 0 to 7 and the other 8
        // to 15. Columns 3 and 12 are read, well away from the border between them.
        DrawQuad(EngineDrawing::Rectangle(0, 0, kWidth / 2, kHeight), true);
        DrawQuad(EngineDrawing::Rectangle(kWidth / 2, 0, kWidth, kHeight), false);
        const std::vector<uint32_t> pixels = BackBuffer();
        EXPECT_EQ(c.clockwiseDrawn ? 0xFFFFFFFFu : 0u, pixels[4 * kWidth + 3]) << "clockwise on screen";
        EXPECT_EQ(c.counterClockwiseDrawn ? 0xFFFFFFFFu : 0u, pixels[4 * kWidth + 12]) << "counter-clockwise";
    }
}

TEST_F(D3D9DevicePixelTest, ScissorRectangleLimitsDrawsWhileTheTestIsOn)
{
    // The numbers are left, top, right and bottom, not a size. Right and bottom are exclusive, so
    // 8 by 4 pixels stay open.
    const Math::Rect scissor(4, 2, 12, 6);
    device->SetScissorRects(1, &scissor);
    RasterizerStateDescriptor d;
    d.scissorTest = true;
    Managed<RasterizerState> on(device->CreateRasterizerState(d));
    device->SetRasterizerState(on.Get());
    device->Clear(ClearFlagColor | ClearFlagDepth, 0, 0, 0, 0, 1.0f, 0);
    Use(solid, kWidth, kHeight, Math::Vector4t<float>(1, 1, 1, 1));
    DrawQuad(EngineDrawing::Rectangle(0, 0, kWidth, kHeight));
    const std::vector<uint32_t> pixels = BackBuffer();
    // Every pixel is checked, so an edge that is off by one or a rectangle turned upside down
    // would show.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const bool inside = x >= 4 && x < 12 && y >= 2 && y < 6;
            EXPECT_EQ(inside ? 0xFFFFFFFFu : 0u, pixels[y * kWidth + x]) << x << ", " << y;
        }
}

TEST_F(D3D9DevicePixelTest, MultisampledTargetIsResolvedByACopy)
{
    // The most samples the GL driver makes colour surfaces with; where it makes none, a multisampled surface
    // is refused.
    const GLint most = GlSampleCounts::Most(GL_RGBA8);
    // Without multisampling the test still checks the refusal: asking for 2 samples must throw. It
    // then skips the rest, which needs a real multisampled surface.
    if (!GlSampleCounts::Multisampled(most))
    {
        try
        {
            Managed<Surface> refused(device->CreateSurface(kWidth, kHeight, PixelFormatRGBA8, 2));
            ADD_FAILURE() << "a surface of 2 samples where the driver makes none";
        }
        catch (const Exception& e)
        {
            EXPECT_STREQ("Unable to create surface", e.GetMessage().GetCString());
        }
        GTEST_SKIP() << "the GL driver makes no multisampled colour surface";
    }
    Managed<Surface> multisampled(
        device->CreateSurface(kWidth, kHeight, PixelFormatRGBA8, GlSampleCounts::MostType(most)));
    // The samples are copied into this single-sample texture of the same size and format, and the
    // pixels are read from there. It is made renderable because Copy demands that of both sides.
    Managed<Texture2D> resolved(device->CreateTexture2D(kWidth, kHeight, PixelFormatRGBA8, true));
    Surface* target = multisampled.Get();
    device->SetRenderTargets(1, &target, nullptr);
    device->Clear(ClearFlagColor, 0, 0, 0, 0, 1.0f, 0);
    Use(solid, kWidth, kHeight, Math::Vector4t<float>(1, 1, 1, 1));
    // A triangle whose long edge crosses pixels at a slant.
    std::vector<Vertex> triangle = {
        {0, 0, 0.5f, 1, 0, 0}, {0, kHeight, 0.5f, 1, 0, 0}, {kWidth, kHeight, 0.5f, 1, 0, 0}};
    // The corners run top left, bottom left, bottom right, which is counter-clockwise on screen
    // like the default of DrawQuad, so the triangle has the same winding as the quads.
    vertices->SetData(triangle.data(), 0, static_cast<int>(triangle.size() * sizeof(Vertex)));
    device->Draw(0, 3);
    const Math::Rect whole(0, 0, kWidth, kHeight);
    // Both rectangles have the same size, so nothing is scaled and each pixel is mixed from its
    // own samples only.
    resolved->GetSurface(0)->Copy(multisampled.Get(), whole, whole, FilterModePoint);
    const std::vector<uint32_t> pixels = EngineDrawing::Read(device, resolved->GetSurface(0));
    // The slanted edge follows y = x / 2. Pixel (1, 7) lies far below it, inside the triangle, and
    // (14, 0) far above it, outside.
    EXPECT_EQ(0xFFFFFFFFu, pixels[7 * kWidth + 1]) << "inside";
    EXPECT_EQ(0u, pixels[0 * kWidth + 14] & 0xFFFFFF) << "outside";
    int partial = 0;
    // White over black makes blue a measure of coverage: 0 is uncovered, 255 is fully covered, and
    // a value between means that only some samples were hit.
    for (uint32_t p : pixels)
        if ((p & 0xFF) != 0 && (p & 0xFF) != 0xFF)
            ++partial;
    EXPECT_GT(partial, 0) << "pixels on the edge mix covered and uncovered samples";

    // A surface that is not renderable cannot take part in a copy.
    Managed<Texture2D> plain(device->CreateTexture2D(kWidth, kHeight, PixelFormatRGBA8, false));
    try
    {
        // The source is the same renderable surface that was copied successfully above, so the
        // refusal comes from the destination.
        plain->GetSurface(0)->Copy(multisampled.Get(), whole, whole, FilterModePoint);
        ADD_FAILURE() << "copied into a texture that is not renderable";
    }
    catch (const Exception& e)
    {
        EXPECT_STREQ("Surface::Copy(): Source and destination surfaces must be renderable",
                     e.GetMessage().GetCString());
    }
}

TEST_F(D3D9DevicePixelTest, BackBufferIsStretchedIntoATexture)
{
    Managed<Texture2D> picture(MakePicture());
    device->Clear(ClearFlagColor | ClearFlagDepth, 0, 0, 0, 0, 1.0f, 0);
    Use(textured, kWidth, kHeight, Math::Vector4t<float>(1, 0.5f, 1, 1));
    textured->GetParameter("Image")->SetTexture(picture.Get(), pointSampler);
    DrawQuad(EngineDrawing::Rectangle(0, 0, kWidth, kHeight));
    Managed<Texture2D> half(device->CreateTexture2D(kWidth / 2, kHeight / 2, PixelFormatRGBA8, true));
    // The rectangles differ in size, so this copy scales 16 by 8 pixels down to 8 by 4.
    half->GetSurface(0)->Copy(device->GetBackBuffer(), Math::Rect(0, 0, kWidth, kHeight),
                              Math::Rect(0, 0, kWidth / 2, kHeight / 2), FilterModePoint);
    const std::vector<uint32_t> pixels = EngineDrawing::Read(device, half->GetSurface(0));
    ASSERT_EQ(static_cast<size_t>(kWidth * kHeight / 4), pixels.size());
    // Every pixel of the half-size copy comes from one of the two by two it covers, the right way up.
    for (int y = 0; y < kHeight / 2; ++y)
        for (int x = 0; x < kWidth / 2; ++x)
        {
            const uint32_t p = pixels[y * (kWidth / 2) + x];
            // Red grows by 16 per column, and green by 16 per row after the tint. Pixel (3, 1)
            // must therefore have red 96 or 112 and green 32 or 48. Either neighbour is accepted,
            // but a blend such as 104 is not.
            const int red = p >> 16 & 0xFF, green = p >> 8 & 0xFF;
            EXPECT_TRUE(red == 2 * x * 16 || red == (2 * x + 1) * 16) << x << ", " << y;
            EXPECT_TRUE(green == 2 * y * 16 || green == (2 * y + 1) * 16) << x << ", " << y;
        }
}

TEST_F(D3D9DevicePixelTest, CubeTextureIsSampledOnEachFace)
{
    Managed<Program> cube(MakeProgram("psCube"));
    Managed<TextureCube> texture(device->CreateTextureCube(2, PixelFormatRGBA8, false));
    struct Face
    {
        CubeFace face;
        Math::Vector4t<float> direction;
        unsigned char r, g, b;
    };
    // Every face has its own colour, so two swapped faces or a reversed axis would show.
    const Face faces[] = {
        {CubeFacePositiveX, {1, 0, 0, 0}, 255, 0, 0},    {CubeFacePositiveY, {0, 1, 0, 0}, 0, 255, 0},
        {CubeFacePositiveZ, {0, 0, 1, 0}, 0, 0, 255},    {CubeFaceNegativeX, {-1, 0, 0, 0}, 255, 255, 0},
        {CubeFaceNegativeY, {0, -1, 0, 0}, 0, 255, 255}, {CubeFaceNegativeZ, {0, 0, -1, 0}, 255, 0, 255},
    };
    // All six faces are filled before the first draw, so sampling a wrong face yields another
    // known colour and not unset data.
    for (const Face& f : faces)
    {
        std::vector<unsigned char> bytes;
        // A face is 2 by 2 texels, so four copies of the colour fill it.
        for (int i = 0; i < 4; ++i)
            bytes.insert(bytes.end(), {f.r, f.g, f.b, 255});
        texture->SetData(f.face, 0, bytes.data(), false);
    }
    for (const Face& f : faces)
    {
        SCOPED_TRACE(f.face);
        device->Clear(ClearFlagColor | ClearFlagDepth, 0, 0, 0, 0, 1.0f, 0);
        Use(cube.Get(), kWidth, kHeight);
        // The direction is set per draw and not per vertex, so reading one pixel in the middle of
        // the target is enough for each face.
        cube->GetParameter("Direction")->SetFloat4Array(1, &f.direction);
        cube->GetParameter("Cube")->SetTexture(texture.Get(), pointSampler);
        DrawQuad(EngineDrawing::Rectangle(0, 0, kWidth, kHeight));
        EXPECT_EQ(Argb(f.r, f.g, f.b), BackBuffer()[4 * kWidth + 8]);
    }
}

TEST_F(D3D9DevicePixelTest, PresentAnswersFalseOnceAfterACloseRequest)
{
    EXPECT_TRUE(device->Present());
    SDL_Event close = {};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // The id ties the event to this test's window, so the close request is delivered to the right
    // one.
    close.window.windowID = TestWindows::SdlId(window);
    // SDL returns 1 only if the event was queued; if it was filtered out, the checks below would
    // mean nothing.
    ASSERT_EQ(1, SDL_PushEvent(&close));
    EXPECT_FALSE(device->Present()) << "the close request reaches the window procedure inside Present";
    // The global is null again after the false answer, so the request is used up and the next
    // Present returns true.
    EXPECT_EQ(nullptr, ClosedWindow);
    EXPECT_TRUE(device->Present()) << "once only, also with the window gone";
    // Clearing must still work after the close, because a caller may finish its frame before it
    // reacts to the answer.
    device->Clear(ClearFlagColor, 0, 0, 0, 0, 1.0f, 0);
}
