// What the demo's tests share: an application started on the headless Direct3D 9 device over an in-memory
// archive of small shader texts of the tests' own, the back buffer read back, a DejaVu font as the demo's
// font, and failures caught as their messages.
#pragma once

#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/d3d9/DX9DeviceFactory.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "tests/korvan/graphics/EngineDrawing.h"
#include "tests/korvan2utils/loaders/ImageFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace DemoTest
{

using KorvanTest::Bytes;

// Positions arrive in clip space; the colour goes through.
inline const char* const kColourProgram = R"(
float4 ScreenSpaceConformOffset;
float4 ViewportConformFactor;
struct VsIn { float4 position : K_POSITION; float4 color : K_COLOR; };
struct VsOut { float4 position : POSITION; float4 color : TEXCOORD0; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    o.position = i.position * ViewportConformFactor + ScreenSpaceConformOffset;
    o.color = i.color;
    return o;
}
float4 psMain(VsOut i) : COLOR { return i.color; }
)";

// Through the camera's matrices, the atlas times the vertex colour.
inline const char* const kTypewriterProgram = R"(
float4x4 WorldViewProjection;
float4 ScreenSpaceConformOffset;
sampler2D DiffuseMap;
struct VsIn { float4 position : K_POSITION; float4 color : K_COLOR; float4 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float4 color : TEXCOORD0; float2 uv : TEXCOORD1; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    float4 p = mul(WorldViewProjection, i.position);
    o.position = p + ScreenSpaceConformOffset * p.w;
    o.color = i.color;
    o.uv = i.uv.xy;
    return o;
}
float4 psMain(VsOut i) : COLOR { return tex2D(DiffuseMap, i.uv) * i.color; }
)";

// The post-processing programs: desaturate mixes towards grey by Saturation and scales by Value; distort
// moves the texture coordinate by Amount along a wave in Time, so Amount 0 is the identity; blit copies.
inline const char* const kDesaturateProgram = R"(
float4 ScreenSpaceConformOffset;
float4 ViewportConformFactor;
sampler2D DiffuseMap;
float Saturation;
float Value;
struct VsIn { float4 position : K_POSITION; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    o.position = i.position * ViewportConformFactor + ScreenSpaceConformOffset;
    o.uv = i.uv;
    return o;
}
float4 psMain(VsOut i) : COLOR
{
    float4 c = tex2D(DiffuseMap, i.uv);
    float grey = (c.r + c.g + c.b) / 3.0;
    return float4(lerp(float3(grey, grey, grey), c.rgb, Saturation) * Value, c.a);
}
)";

inline const char* const kDistortProgram = R"(
float4 ScreenSpaceConformOffset;
float4 ViewportConformFactor;
sampler2D DiffuseMap;
float Time;
float Amount;
struct VsIn { float4 position : K_POSITION; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    o.position = i.position * ViewportConformFactor + ScreenSpaceConformOffset;
    o.uv = i.uv;
    return o;
}
float4 psMain(VsOut i) : COLOR
{
    float2 uv = i.uv + float2(sin(i.uv.y * 40.0 + Time * 10.0), 0.0) * Amount;
    return tex2D(DiffuseMap, uv);
}
)";

inline const char* const kBlitProgram = R"(
float4 ScreenSpaceConformOffset;
float4 ViewportConformFactor;
sampler2D DiffuseMap;
struct VsIn { float4 position : K_POSITION; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    o.position = i.position * ViewportConformFactor + ScreenSpaceConformOffset;
    o.uv = i.uv;
    return o;
}
float4 psMain(VsOut i) : COLOR { return tex2D(DiffuseMap, i.uv); }
)";

// Shows the framebuffer: the quad's (x, y) in fractions of the window map to clip (2x - 1, 2y - 1), the
// texture is sampled at the given coordinates.
inline const char* const kFramebufferProgram = R"(
float4 ScreenSpaceConformOffset;
float4 ViewportConformFactor;
sampler2D DiffuseMap;
struct VsIn { float4 position : K_POSITION; float4 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    o.position = float4(i.position.x * 2.0 - 1.0, i.position.y * 2.0 - 1.0, 0.0, 1.0) * ViewportConformFactor
                 + ScreenSpaceConformOffset;
    o.uv = i.uv.xy;
    return o;
}
float4 psMain(VsOut i) : COLOR { return tex2D(DiffuseMap, i.uv); }
)";

// A uniform RGBA picture as PNG.
inline Bytes UniformPng(int width, int height, std::array<unsigned char, 4> rgba)
{
    KorvanTest::PngPicture picture{width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {}, {}};
    KorvanTest::Bytes row;
    for (int x = 0; x < width; ++x)
        row.insert(row.end(), rgba.begin(), rgba.end());
    picture.rows.assign(static_cast<size_t>(height), row);
    return KorvanTest::WritePng(picture);
}

inline Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline std::string MessageOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const Korvan::Exception& e)
    {
        return e.GetMessage().GetCString();
    }
    return "(no exception)";
}

// RGBA, 0 to 255.
using Pixel = std::array<int, 4>;

class DemoFixture : public ::testing::Test
{
protected:
    // The archive the next Start installs; tests add and change files before.
    KorvanTest::MemoryFileSystem* files = new KorvanTest::MemoryFileSystem();

    void Start(int width, int height)
    {
        factory = Korvan::Graphics::DX9DeviceFactory::Create();
        app = new Korvan::Utils::Application();
        app->SetGraphicsBackend(factory.Get());
        app->SetResolution(width, height);
        app->SetFileSystem(files);
        app->Start();
    }

    void TearDown() override
    {
        // Destroyed directly, as the demo's is on the stack: whatever keeps it only adds references.
        delete app;
        app = nullptr;
        files->Release();
    }

    // The back buffer, row 0 at the top.
    std::vector<Pixel> BackBuffer()
    {
        Korvan::Graphics::Device* device = app->GetGraphicsDevice();
        const std::vector<uint32_t> argb = EngineDrawing::Read(device, device->GetBackBuffer());
        std::vector<Pixel> pixels;
        for (uint32_t v : argb)
            pixels.push_back({static_cast<int>(v >> 16 & 0xFF), static_cast<int>(v >> 8 & 0xFF),
                              static_cast<int>(v & 0xFF), static_cast<int>(v >> 24)});
        return pixels;
    }

    Korvan::Managed<Korvan::Graphics::Device::Factory> factory;
    Korvan::Utils::Application* app = nullptr;
};

} // namespace DemoTest
