// A device on a small window for the pixel tests, with helpers to compile programs, make quads and read
// surfaces back (header only, so that the folder's benchmark links without the test framework).
#pragma once

#include "compat/d3d9/Surface9.h"
#include "compat/d3dx9/d3dx9.h"
#include "tests/compat/d3d9/SurfacePixels.h"
#include "tests/compat/d3d9/TestWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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
    // Compiles a vertex and pixel shader pair and binds both; the tables stay for the test.
    void UseProgram(const char* source, LPD3DXCONSTANTTABLE* vsTable, LPD3DXCONSTANTTABLE* psTable);
    // kTexturedSource's shaders bound, with the identity transform and the tint; its pixel shader's table goes
    // to the test when asked for (for the sampler's index).
    void UseTexturedProgram(const float* tint, LPD3DXCONSTANTTABLE* psTable = nullptr);
    // A vertex buffer of the vertices bound to stream 0 with the fixture's declaration.
    void BindVertices(const std::vector<Vertex>& vertices);
    // An index buffer of 16-bit or of 32-bit indices bound to the device.
    void BindIndices(const std::vector<uint16_t>& indices) { BindIndexBuffer(indices, D3DFMT_INDEX16); }
    void BindIndices32(const std::vector<uint32_t>& indices) { BindIndexBuffer(indices, D3DFMT_INDEX32); }
    template <class Index> void BindIndexBuffer(const std::vector<Index>& indices, D3DFORMAT format);
    // A 2D texture of A8R8G8B8 texels (0xAARRGGBB), row 0 first.
    IDirect3DTexture9* MakeTexture(UINT width, UINT height, const std::vector<uint32_t>& texels,
                                   DWORD usage = 0);
    // The pixels of a single-sampled colour surface as 0xAARRGGBB, row 0 (the top) first.
    std::vector<uint32_t> Read(IDirect3DSurface9* surface);
    std::vector<uint32_t> ReadBackBuffer();
    // The vertices of a quad over the whole viewport of the given size, shifted by Direct3D's half pixel.
    static std::vector<Vertex> FullQuad(UINT width, UINT height, float z = 0.5f);

    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    std::vector<IUnknown*> owned; // released at tear-down, last first
};

// Vertex position in clip space from K_POSITION, texture coordinate from K_TEXCOORD0; the pixel shader
// samples Image and multiplies by Tint.
inline const char* const kTexturedSource = R"(
float4x4 Transform;
float4 Tint;
sampler2D Image;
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
)";

namespace fixture
{
inline const D3DXMACRO kMacros[] = {
    {"K_POSITION", "TEXCOORD0"}, {"K_TEXCOORD0", "TEXCOORD8"}, {nullptr, nullptr}};
} // namespace fixture

inline void DeviceFixture::SetUp()
{
    window = MakeTestWindow(kWidth, kHeight);
    ASSERT_NE(nullptr, window) << SDL_GetError();
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(nullptr, d3d);
    D3DPRESENT_PARAMETERS p{};
    p.Windowed = TRUE;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(D3D_OK,
              d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device));
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 8},
                                          D3DDECL_END()};
    ASSERT_EQ(D3D_OK, device->CreateVertexDeclaration(elements, &declaration));
    device->SetVertexDeclaration(declaration);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE); // tests that need depth turn it on
    device->BeginScene();
}

inline void DeviceFixture::TearDown()
{
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        (*it)->Release();
    owned.clear();
    if (declaration)
        declaration->Release();
    if (device)
    {
        EXPECT_EQ(0u, device->Release()) << "an object of the test still holds the device";
    }
    if (d3d)
        d3d->Release();
    if (window)
        DestroyWindow(window);
    // SDL stays initialised (the window layer keeps the GL driver loaded), so that the leak check can
    // still name the driver's own allocations.
}

inline void DeviceFixture::Program(const char* source, IDirect3DVertexShader9** vs,
                                   IDirect3DPixelShader9** ps, LPD3DXCONSTANTTABLE* vsTable,
                                   LPD3DXCONSTANTTABLE* psTable)
{
    for (int stage = 0; stage < 2; ++stage)
    {
        LPD3DXBUFFER code = nullptr, errors = nullptr;
        LPD3DXCONSTANTTABLE table = nullptr;
        HRESULT hr =
            D3DXCompileShader(source, static_cast<UINT>(std::strlen(source)), fixture::kMacros, nullptr,
                              stage ? "psMain" : "vsMain",
                              stage ? D3DXGetPixelShaderProfile(device) : D3DXGetVertexShaderProfile(device),
                              D3DXSHADER_PACKMATRIX_ROWMAJOR, &code, &errors, &table);
        ASSERT_EQ(D3D_OK, hr) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        if (errors)
            errors->Release();
        const DWORD* words = static_cast<const DWORD*>(code->GetBufferPointer());
        if (stage)
        {
            ASSERT_EQ(D3D_OK, device->CreatePixelShader(words, ps));
            owned.push_back(*ps);
        }
        else
        {
            ASSERT_EQ(D3D_OK, device->CreateVertexShader(words, vs));
            owned.push_back(*vs);
        }
        code->Release();
        LPD3DXCONSTANTTABLE* out = stage ? psTable : vsTable;
        if (out)
        {
            *out = table;
            owned.push_back(table);
        }
        else
            table->Release();
    }
}

inline void DeviceFixture::UseProgram(const char* source, LPD3DXCONSTANTTABLE* vsTable,
                                      LPD3DXCONSTANTTABLE* psTable)
{
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    ASSERT_NO_FATAL_FAILURE(Program(source, &vs, &ps, vsTable, psTable));
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
}

inline void DeviceFixture::UseTexturedProgram(const float* tint, LPD3DXCONSTANTTABLE* psTable)
{
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    LPD3DXCONSTANTTABLE vsTable = nullptr, pixelTable = nullptr;
    ASSERT_NO_FATAL_FAILURE(UseProgram(kTexturedSource, &vsTable, &pixelTable));
    vsTable->SetFloatArray(device, vsTable->GetConstantByName(nullptr, "Transform"), identity, 16);
    pixelTable->SetFloatArray(device, pixelTable->GetConstantByName(nullptr, "Tint"), tint, 4);
    if (psTable)
        *psTable = pixelTable;
}

inline void DeviceFixture::BindVertices(const std::vector<Vertex>& vertices)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    const UINT bytes = static_cast<UINT>(vertices.size() * sizeof(Vertex));
    ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr));
    owned.push_back(buffer);
    void* data = nullptr;
    ASSERT_EQ(D3D_OK, buffer->Lock(0, 0, &data, 0));
    std::memcpy(data, vertices.data(), bytes);
    buffer->Unlock();
    device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
}

template <class Index>
inline void DeviceFixture::BindIndexBuffer(const std::vector<Index>& indices, D3DFORMAT format)
{
    IDirect3DIndexBuffer9* buffer = nullptr;
    const UINT bytes = static_cast<UINT>(indices.size() * sizeof(Index));
    ASSERT_EQ(D3D_OK, device->CreateIndexBuffer(bytes, 0, format, D3DPOOL_MANAGED, &buffer, nullptr));
    owned.push_back(buffer);
    void* data = nullptr;
    ASSERT_EQ(D3D_OK, buffer->Lock(0, 0, &data, 0));
    std::memcpy(data, indices.data(), bytes);
    buffer->Unlock();
    device->SetIndices(buffer);
}

inline IDirect3DTexture9* DeviceFixture::MakeTexture(UINT width, UINT height,
                                                     const std::vector<uint32_t>& texels, DWORD usage)
{
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(D3D_OK, device->CreateTexture(width, height, 1, usage, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                            &texture, nullptr));
    if (!texture)
        return nullptr;
    owned.push_back(texture);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    for (UINT y = 0; y < height; ++y)
        std::memcpy(static_cast<char*>(locked.pBits) + y * locked.Pitch, &texels[y * width], width * 4);
    texture->UnlockRect(0);
    return texture;
}

inline std::vector<uint32_t> DeviceFixture::Read(IDirect3DSurface9* surface)
{
    std::vector<uint32_t> pixels = SurfacePixels::Read(static_cast<compat::Surface9*>(surface));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    return pixels;
}

inline std::vector<uint32_t> DeviceFixture::ReadBackBuffer()
{
    IDirect3DSurface9* back = nullptr;
    EXPECT_EQ(D3D_OK, device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
    std::vector<uint32_t> pixels = Read(back);
    back->Release();
    return pixels;
}

inline std::vector<Vertex> DeviceFixture::FullQuad(UINT width, UINT height, float z)
{
    const float dx = 1.0f / width, dy = 1.0f / height;
    return {{-1 - dx, 1 + dy, z, 1, 0, 0},
            {1 - dx, 1 + dy, z, 1, 1, 0},
            {-1 - dx, -1 + dy, z, 1, 0, 1},
            {1 - dx, -1 + dy, z, 1, 1, 1}};
}
