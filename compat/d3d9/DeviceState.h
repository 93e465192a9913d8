// Everything a Direct3D 9 device records between draws, with what changed since the last draw.
#pragma once

#include "compat/d3d9/d3d9.h"

namespace compat
{
// Holds the state a Direct3D 9 device has recorded as plain arrays and raw pointers, beside dirty
// flags that mark what still has to reach GL. Textures and sampler states are indexed by GL
// texture unit, so a Direct3D sampler number goes through SamplerUnit first. The struct itself
// takes and drops no references on the objects it points to.
class Surface9;
class VertexBuffer9;
class IndexBuffer9;
class VertexDeclaration9;
class VertexShader9;
class PixelShader9;

// Pixel samplers 0 to 15 are units 0 to 15; the vertex samplers D3DVERTEXTEXTURESAMPLER0..3 units 16 to 19.
const UINT kSamplerUnits = 20;
const UINT kMaxRenderTargets = 4;
const UINT kMaxStreams = 16;
const UINT kVertexConstants = 256;
const UINT kPixelConstants = 224;

// The unit of a Direct3D sampler number, or -1.
inline int SamplerUnit(DWORD sampler)
{
    if (sampler < 16)
        return static_cast<int>(sampler);
    // The vertex samplers follow the 16 pixel units: D3DVERTEXTEXTURESAMPLER2 gives 16 + 2 = 18.
    // Numbers between the two ranges fall through to -1, which must not be used as an index.
    if (sampler >= D3DVERTEXTEXTURESAMPLER0 && sampler <= D3DVERTEXTEXTURESAMPLER3)
        return static_cast<int>(16 + sampler - D3DVERTEXTEXTURESAMPLER0);
    return -1;
}

struct DeviceState
{
    struct Stream
    {
        VertexBuffer9* buffer = nullptr;
        UINT offset = 0;
        UINT stride = 0;
    };

    DWORD renderStates[D3D_RENDERSTATE_COUNT] = {};
    DWORD samplerStates[kSamplerUnits][D3D_SAMPLERSTATE_COUNT] = {};
    IDirect3DBaseTexture9* textures[kSamplerUnits] = {};
    Surface9* renderTargets[kMaxRenderTargets] = {};
    Surface9* depthStencil = nullptr;
    D3DVIEWPORT9 viewport = {};
    RECT scissor = {};
    Stream streams[kMaxStreams];
    IndexBuffer9* indices = nullptr;
    VertexDeclaration9* declaration = nullptr;
    VertexShader9* vertexShader = nullptr;
    PixelShader9* pixelShader = nullptr;
    float vertexConstants[kVertexConstants][4] = {};
    float pixelConstants[kVertexConstants][4] = {};
    unsigned long long vertexGeneration = 0;
    unsigned long long pixelGeneration = 0;

    bool targetsDirty = true;
    bool viewportDirty = true;
    bool inputDirty = true;
    bool renderStatesDirty = true;
    bool renderStateDirty[D3D_RENDERSTATE_COUNT] = {};
    // One bit per unit: (1 << 20) - 1 sets bits 0 to 19, so every unit starts dirty.
    uint32_t samplersDirty = (1u << kSamplerUnits) - 1;
    uint32_t texturesDirty = (1u << kSamplerUnits) - 1;
};
} // namespace compat
