// The shader texts and small data files of the demo's tests and benchmarks: our own programs under the
// names the demo loads, a uniform PNG, text and files as bytes.
#pragma once

#include "tests/korvan2utils/loaders/ImageFixtures.h"

#include <array>
#include <fstream>
#include <iterator>
#include <string>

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

} // namespace DemoTest
