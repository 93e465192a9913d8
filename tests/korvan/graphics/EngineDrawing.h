// What the engine-level drawing tests and the device benchmark share: a device on a small window, the test
// programs, quads in pixel coordinates and surfaces read back as 0xAARRGGBB pixels, row 0 (the top) first.
#pragma once

#include "compat/d3d9/Device9.h"
#include "compat/d3d9/Surface9.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/d3d9/D3D9Device.h"
#include "korvan/graphics/d3d9/D3D9Surface.h"
#include "korvan/graphics/d3d9/DX9DeviceFactory.h"
#include "korvan/math/Matrix4.h"
#include "korvan/platform/Window.h"
#include "tests/compat/d3d9/SurfacePixels.h"


#include <cstdint>
#include <vector>

namespace EngineDrawing
{

// Position in pixel coordinates (corners of pixels: 0 to width, 0 to height, y down) and a depth, and a
// texture coordinate.
struct Vertex
{
    float x, y, z, w;
    float u, v;
};

// vsMain maps pixel coordinates to clip space through Transform; psMain samples Image and multiplies by
// Tint, psSolid returns Tint, psCube samples Cube in the direction of Direction.
inline const char* const kSource = R"(
float4x4 Transform;
float4 Tint;
float4 Direction;
sampler2D Image;
samplerCUBE Cube;
struct VsIn { float4 position : K_POSITION; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    o.position = mul(Transform, i.position);
    o.uv = i.uv;
    return o;
}
float4 psMain(VsOut i) : COLOR { return tex2D(Image, i.uv) * Tint; }
float4 psSolid(VsOut i) : COLOR { return Tint; }
float4 psCube(VsOut i) : COLOR { return texCUBE(Cube, Direction.xyz); }
)";

// The transform from pixel coordinates of a target of the given size to clip space, with Direct3D's
// half-pixel shift so that texel centres fall on pixel centres; z passes through.
inline Korvan::Math::Matrix4 PixelToClip(int width, int height)
{
    Korvan::Math::Matrix4 m = Korvan::Math::Matrix4::CreateIdentity();
    // Column-major: element (row r, column c) at [c * 4 + r].
    m[0] = 2.0f / width;
    m[5] = -2.0f / height;
    m[12] = -1.0f - 1.0f / width;
    m[13] = 1.0f + 1.0f / height;
    return m;
}

// The four corners of a rectangle of pixels, top-left, top-right, bottom-left, bottom-right, with texture
// coordinates 0 to 1 over it.
inline std::vector<Vertex> Rectangle(float left, float top, float right, float bottom, float z = 0.5f)
{
    return {{left, top, z, 1, 0, 0},
            {right, top, z, 1, 1, 0},
            {left, bottom, z, 1, 0, 1},
            {right, bottom, z, 1, 1, 1}};
}

// The pixels of a single-sampled colour surface of the device.
inline std::vector<uint32_t> Read(Korvan::Graphics::Device* device, Korvan::Graphics::Surface* surface)
{
    auto* d3dDevice =
        static_cast<compat::Device9*>(static_cast<Korvan::Graphics::D3D9Device*>(device)->GetD3DDevice());
    d3dDevice->MakeCurrent();
    auto* s =
        static_cast<compat::Surface9*>(static_cast<Korvan::Graphics::D3D9Surface*>(surface)->GetD3DSurface());
    return SurfacePixels::Read(s);
}

} // namespace EngineDrawing
