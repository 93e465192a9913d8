// A device on a small window for the pixel tests, with helpers to compile programs, make quads and read
// surfaces back.
#pragma once

#include "compat/d3dx9/d3dx9.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

struct Vertex
{
    float x, y, z, w;
    float u, v;
};

class DeviceFixture : public ::testing::Test
{
protected:
    static constexpr UINT kWidth = 8, kHeight = 8;

    void SetUp() override;
    void TearDown() override;

    // Compiles a vertex and pixel shader pair; the tables stay for the test.
    void Program(const char* source, IDirect3DVertexShader9** vs, IDirect3DPixelShader9** ps,
                 LPD3DXCONSTANTTABLE* vsTable = nullptr, LPD3DXCONSTANTTABLE* psTable = nullptr);
    // A vertex buffer of the vertices bound to stream 0 with the fixture's declaration.
    void BindVertices(const std::vector<Vertex>& vertices);
    // An index buffer of 16-bit indices bound to the device.
    void BindIndices(const std::vector<uint16_t>& indices);
    // A 2D texture of A8R8G8B8 texels (0xAARRGGBB), row 0 first.
    IDirect3DTexture9* MakeTexture(UINT width, UINT height, const std::vector<uint32_t>& texels,
                                   DWORD usage = 0);
    // The pixels of a single-sampled colour surface as 0xAARRGGBB, row 0 (the top) first.
    std::vector<uint32_t> Read(IDirect3DSurface9* surface);
    std::vector<uint32_t> ReadBackBuffer();
    // The vertices of a quad over the whole viewport of the given size, shifted by Direct3D's half pixel.
    static std::vector<Vertex> FullQuad(UINT width, UINT height, float z = 0.5f);

    SDL_Window* window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    std::vector<IUnknown*> owned; // released at tear-down, last first
};

// Vertex position in clip space from K_POSITION, texture coordinate from K_TEXCOORD0; the pixel shader
// samples Image and multiplies by Tint.
extern const char* kTexturedSource;
