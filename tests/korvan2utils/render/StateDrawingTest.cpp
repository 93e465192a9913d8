// The render state drawing on the real Direct3D 9 device, read back by pixel: automatic parameters into a
// pooled framebuffer (plain and with the most samples the GL driver makes), that framebuffer sampled onto the
// back buffer, and the instance taken again from the pool with its contents.
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/platform/StaticTables.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/render/FramebufferProxy.h"
#include "korvan2utils/render/State.h"
#include "tests/compat/d3d9/GlSampleCounts.h"
#include "tests/korvan/graphics/EngineDrawing.h"
#include "tests/korvan/graphics/TestWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Graphics;

namespace
{
const int kWidth = 16, kHeight = 8;

// Only automatic parameters: the vertex stage places pixel coordinates with WorldViewProjection and the
// conform offset, the pixel stages read Diffuse and Time, or DiffuseMap.
const char* const kSource = R"(
float4x4 WorldViewProjection;
float4 ScreenSpaceConformOffset;
float3 Diffuse;
float Time;
sampler2D DiffuseMap;
struct VsIn { float4 position : K_POSITION; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    o.position = mul(WorldViewProjection, i.position);
    o.position.xy += ScreenSpaceConformOffset.xy * o.position.w;
    o.uv = i.uv;
    return o;
}
float4 psSolid(VsOut i) : COLOR { return float4(Diffuse, Time); }
float4 psMap(VsOut i) : COLOR { return tex2D(DiffuseMap, i.uv); }
)";

uint32_t Argb(int r, int g, int b, int a)
{
    return (static_cast<uint32_t>(a) << 24) | (r << 16) | (g << 8) | b;
}

// Pixel coordinates (y down, 0 to the size) to clip space, without any half-pixel shift of its own.
Math::Matrix4 PixelProjection(int width, int height)
{
    Math::Matrix4 m;
    m[0] = 2.0f / width;
    m[5] = -2.0f / height;
    m[12] = -1.0f;
    m[13] = 1.0f;
    return m;
}

class StateDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = TestWindows::Make(kWidth, kHeight);
        ASSERT_NE(nullptr, window);
        Managed<Device::Factory> factory(DX9DeviceFactory::Create());
        device = factory->CreateDevice(window, DepthStencilFormatD24S8, 0, 0);
        const InputElementDescriptor elements[] = {
            InputElementDescriptor(SemanticPosition, 0, 4, 0, DataTypeFloat32, false),
            InputElementDescriptor(SemanticTexcoord0, 0, 2, 16, DataTypeFloat32, false)};
        layout = device->CreateInputLayout(elements, 2);
        device->SetInputLayout(layout);
        vertices = device->CreateVertexBuffer(BufferModeDynamic, 4 * sizeof(EngineDrawing::Vertex),
                                              sizeof(EngineDrawing::Vertex));
        device->SetVertexBuffer(0, vertices);
        device->SetPrimitiveType(PrimitiveTypeTriangleStrip);
        solid = MakeProgram("psSolid");
        map = MakeProgram("psMap");
        proxy = new Utils::FramebufferProxy(device);
        state = new Utils::State;
        state->GraphicsDevice.Push(device);
        state->Resolution.Push(Math::Vector2t<int>(kWidth, kHeight));
        state->Projection.Push(PixelProjection(kWidth, kHeight));
    }

    void TearDown() override
    {
        if (state)
            state->Release();
        if (proxy)
            proxy->Release();
        for (Object* o : std::initializer_list<Object*>{map, solid, vertices, layout, device})
            if (o)
                o->Release();
        if (window)
            window->Release();
        // The programs took their parameter sets with them.
        EXPECT_EQ(ParameterSetCache.GetCount(), 0);
    }

    Program* MakeProgram(const char* pixelEntry)
    {
        Managed<Shader> vs(device->CreateShader(ShaderTypeVertex, 0, "vsMain", 0, kSource));
        Managed<Shader> ps(device->CreateShader(ShaderTypePixel, 0, pixelEntry, 0, kSource));
        return device->CreateProgram(vs.Get(), ps.Get());
    }

    // One quad in pixel coordinates with the program on top of the state, between Begin and End.
    void Draw(Program* program, float left, float top, float right, float bottom)
    {
        const std::vector<EngineDrawing::Vertex> quad = EngineDrawing::Rectangle(left, top, right, bottom);
        vertices->SetData(quad.data(), 0, static_cast<int>(quad.size() * sizeof(quad[0])));
        state->GraphicsProgram.Push(program);
        state->Begin();
        device->Draw(0, 4);
        state->End();
        state->GraphicsProgram.Pop();
    }

    // The picture drawn into a framebuffer: a quarter in (255, 128, 64) with alpha from Time, the rest the
    // clear colour.
    static uint32_t Expected(int x, int y)
    {
        return x < 8 && y < 4 ? Argb(255, 128, 64, 128) : Argb(0, 0, 255, 255);
    }

    void ExpectPicture(const std::vector<uint32_t>& pixels, const std::string& where)
    {
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight)) << where;
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
                EXPECT_EQ(pixels[y * kWidth + x], Expected(x, y)) << where << " at " << x << ", " << y;
    }

    void DrawPicture(Utils::Framebuffer& target)
    {
        target.Clear(ClearFlagColor, 0, 0, 1, 1, 1, 0);
        state->Framebuffer.Push(&target);
        state->Diffuse.Push(Math::Vector3t<float>(1, 128.0f / 255, 64.0f / 255));
        state->Time.Push(128.0 / 255);
        Draw(solid, 0, 0, 8, 4);
        state->Time.Pop();
        state->Diffuse.Pop();
        state->Framebuffer.Pop();
    }

    Window* window = nullptr;
    Device* device = nullptr;
    InputLayout* layout = nullptr;
    VertexBuffer* vertices = nullptr;
    Program* solid = nullptr;
    Program* map = nullptr;
    Utils::FramebufferProxy* proxy = nullptr;
    Utils::State* state = nullptr;
};

TEST_F(StateDrawingTest, AutomaticParametersDrawIntoAPooledFramebufferAndItsTextureOntoTheBackBuffer)
{
    // The most samples the GL driver makes the framebuffer's colour and depth-stencil surfaces with.
    const GLint most = std::min(GlSampleCounts::Most(GL_RGBA8), GlSampleCounts::Most(GL_DEPTH24_STENCIL8));
    std::vector<int> levels = {0};
    if (GlSampleCounts::Multisampled(most))
        levels.push_back(GlSampleCounts::MostType(most));
    for (int multisample : levels)
    {
        SCOPED_TRACE("multisample " + std::to_string(multisample));
        Utils::Framebuffer target(kWidth, kHeight, multisample, PixelFormatRGBA8, true, false);
        target.Lock();
        DrawPicture(target);
        EXPECT_EQ(device->GetRenderTargetCount(), 0);

        // Bound as texture (resolving a multisampled target) and drawn with linear filtering over the whole
        // back buffer: texel centres land on pixel centres only with the conform offset.
        device->Clear(ClearFlagColor, 0, 0, 0, 1, 1, 0);
        Texture2D* texture = target.BindAsTexture();
        ExpectPicture(EngineDrawing::Read(device, texture->GetSurface(0)), "framebuffer");
        state->DiffuseMap.Push(texture);
        Draw(map, 0, 0, kWidth, kHeight);
        state->DiffuseMap.Pop();
        target.UnbindAsTexture();
        ExpectPicture(EngineDrawing::Read(device, device->GetBackBuffer()), "back buffer");
        target.Unlock();
    }
    EXPECT_EQ(proxy->GetInstanceCount(), static_cast<int>(levels.size()));
    if (levels.size() == 1)
    {
        // Where the driver makes none, a multisampled framebuffer is refused when it is locked.
        Utils::Framebuffer refused(kWidth, kHeight, 2, PixelFormatRGBA8, true, false);
        try
        {
            refused.Lock();
            ADD_FAILURE() << "a framebuffer of 2 samples where the driver makes none";
        }
        catch (const Exception& e)
        {
            EXPECT_STREQ("Unable to create surface", e.GetMessage().GetCString());
        }
        EXPECT_EQ(proxy->GetInstanceCount(), 1) << "nothing of the refused instance stays in the pool";
        GTEST_SKIP() << "the GL driver makes no multisampled framebuffer";
    }
}

TEST_F(StateDrawingTest, AFramebufferTakenAgainFromThePoolFindsWhatWasDrawnIntoIt)
{
    {
        Utils::Framebuffer first(kWidth, kHeight, 0, PixelFormatRGBA8, false, false);
        first.Lock();
        DrawPicture(first);
        first.Unlock();
    }
    Utils::Framebuffer second(kWidth, kHeight, 0, PixelFormatRGBA8, false, true);
    second.Lock();
    Texture2D* texture = second.BindAsTexture();
    EXPECT_EQ(texture, proxy->GetInstanceTexture(0));
    ExpectPicture(EngineDrawing::Read(device, texture->GetSurface(0)), "pooled framebuffer");
    second.UnbindAsTexture();
    second.Unlock();
    EXPECT_EQ(proxy->GetInstanceCount(), 1);
}

} // namespace
