// A real Direct3D 9 stand-in device on a small window made with CreateWindowExA, for tests of the backend's
// textures, shaders and parameters by pixel read-back: programs made of the backend's own shaders, a quad
// over the whole back buffer, and reads of texture levels and of the back buffer.
#pragma once

#include "compat/d3d9/Surface9.h"
#include "compat/d3d9/d3d9.h"
#include "compat/win32/windows.h"
#include "korvan/core/Managed.h"
#include "korvan/core/String.h"
#include "korvan/graphics/d3d9/D3D9Program.h"
#include "korvan/graphics/d3d9/D3D9SemanticMap.h"
#include "korvan/graphics/d3d9/D3D9Shader.h"
#include "tests/compat/d3d9/SurfacePixels.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace gpu
{
// The layout must match the vertex declaration in SetUp: four floats of position at offset 0 and
// two of texture coordinates at offset 16. DrawQuad uses its size of 24 bytes as the stride.
struct Vertex
{
    float x, y, z, w;
    float u, v;
};

// SetUp makes the window, device, declaration and semantics. A test then calls MakeProgram, sets
// the parameters, draws with DrawQuad and reads pixels. MakeProgram must come before DrawQuad,
// which applies the current program without checking for one.
class GpuFixture : public ::testing::Test
{
protected:
    // Width and height of the window and so of the back buffer. The half pixel shift in DrawQuad
    // and the indexing in Pixel depend on it too.
    static constexpr int kSize = 8;

    // A failed ASSERT returns from here at once. The framework then skips the test body but still
    // calls TearDown, which is why the members start as null.
    void SetUp() override
    {
        static const char* const className = "KorvanGpuTestWindow";
        // A window class can be registered only once per process under a name, while SetUp runs
        // for each test. The static flag keeps later tests from registering it again.
        static bool registered = false;
        if (!registered)
        {
            WNDCLASSEXA windowClass = {};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = DefWindowProcA;
            windowClass.hInstance = GetModuleHandleA(nullptr);
            windowClass.lpszClassName = className;
            ASSERT_NE(0, RegisterClassExA(&windowClass));
            registered = true;
        }
        window = CreateWindowExA(0, className, "gpu", WS_POPUP, 0, 0, kSize, kSize, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, window);
        direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(nullptr, direct3d);
        // The back buffer's size stays 0, which in windowed mode means the client area of the
        // window. A popup window without a border has a client area of the full kSize x kSize.
        D3DPRESENT_PARAMETERS p = {};
        p.Windowed = TRUE;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.BackBufferFormat = D3DFMT_A8R8G8B8;
        p.BackBufferCount = 1;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        p.hDeviceWindow = window;
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ASSERT_EQ(D3D_OK, direct3d->CreateDevice(0, D3DDEVTYPE_HAL, window,
                                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device));
        // Both elements are declared as TEXCOORD; the last number is the index of the semantic in
        // the names below. K_POSITION is entry 0 and K_TEXCOORD0 is entry 8.
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                              {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 8},
                                              D3DDECL_END()};
        ASSERT_EQ(D3D_OK, device->CreateVertexDeclaration(elements, &declaration));
        device->SetVertexDeclaration(declaration);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // The tests clear only the colour target, so the depth buffer must have no say in what is
        // drawn.
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        // The order counts: the position of a name is the index that the vertex declaration refers
        // to.
        const char* const names[16] = {"K_POSITION",  "K_BLENDWEIGHTS", "K_BLENDINDICES", "K_COLOR",
                                       "K_NORMAL",    "K_TANGENT",      "K_BINORMAL",     "K_INSTANCE",
                                       "K_TEXCOORD0", "K_TEXCOORD1",    "K_TEXCOORD2",    "K_TEXCOORD3",
                                       "K_TEXCOORD4", "K_TEXCOORD5",    "K_TEXCOORD6",    "K_TEXCOORD7"};
        Korvan::String strings[16];
        for (int i = 0; i < 16; ++i)
            strings[i] = names[i];
        semantics = new Korvan::Graphics::D3D9SemanticMap(strings);
        device->BeginScene();
    }

    void TearDown() override
    {
        // The program and the semantics go first, while the device still exists. Left to the
        // member destructors they would be released only after it.
        program = nullptr;
        semantics = nullptr;
        if (vertices)
            vertices->Release();
        if (declaration)
            declaration->Release();
        if (device)
            device->Release();
        if (direct3d)
            direct3d->Release();
        if (window)
            DestroyWindow(window);
    }

    // The program of vsMain and psMain of the source; it stays for the test.
    Korvan::Graphics::D3D9Program* MakeProgram(const char* source)
    {
        using namespace Korvan::Graphics;
        Korvan::Managed<D3D9Shader> vs(
            new D3D9Shader(device, ShaderTypeVertex, "vsMain", source, semantics.operator->()));
        Korvan::Managed<D3D9Shader> ps(
            new D3D9Shader(device, ShaderTypePixel, "psMain", source, semantics.operator->()));
        // The fixture owns the program. The returned pointer is good until the next MakeProgram or
        // TearDown.
        program = new D3D9Program(device, vs.operator->(), ps.operator->());
        return program.operator->();
    }

    // Draws a quad over the whole back buffer (shifted by Direct3D's half pixel) with the program.
    void DrawQuad()
    {
        // A pixel is 2 / kSize = 0.25 wide in clip space, so half a pixel is 1 / kSize = 0.125.
        // Direct3D 9 has pixel centres at whole coordinates; moved left and up by this much, the
        // quad meets them exactly and texels are not sampled at their edges.
        const float dx = 1.0f / kSize, dy = 1.0f / kSize;
        const Vertex quad[4] = {{-1 - dx, 1 + dy, 0.5f, 1, 0, 0},
                                {1 - dx, 1 + dy, 0.5f, 1, 1, 0},
                                {-1 - dx, -1 + dy, 0.5f, 1, 0, 1},
                                {1 - dx, -1 + dy, 0.5f, 1, 1, 1}};
        // The corners do not change, so the buffer is filled at the first draw and used again by
        // later ones.
        if (!vertices)
        {
            ASSERT_EQ(D3D_OK,
                      device->CreateVertexBuffer(sizeof quad, 0, 0, D3DPOOL_MANAGED, &vertices, nullptr));
            void* data = nullptr;
            ASSERT_EQ(D3D_OK, vertices->Lock(0, 0, &data, 0));
            std::memcpy(data, quad, sizeof quad);
            vertices->Unlock();
        }
        device->SetStreamSource(0, vertices, 0, sizeof(Vertex));
        program->Apply();
        ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    }

    // The back buffer as 0xAARRGGBB, row 0 (the top) first.
    std::vector<uint32_t> ReadBackBuffer()
    {
        IDirect3DSurface9* back = nullptr;
        EXPECT_EQ(D3D_OK, device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
        std::vector<uint32_t> pixels = SurfacePixels::Read(static_cast<compat::Surface9*>(back));
        // An error raised by an earlier draw may still be pending and would show up here as well.
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        // GetBackBuffer adds a reference that the caller has to give back.
        back->Release();
        return pixels;
    }

    // Reads the whole back buffer for each call, so use ReadBackBuffer for many pixels. x and y
    // must be from 0 to kSize - 1; they are not checked.
    uint32_t Pixel(int x, int y) { return ReadBackBuffer()[static_cast<size_t>(y) * kSize + x]; }

    HWND window = nullptr;
    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexBuffer9* vertices = nullptr;
    Korvan::Managed<Korvan::Graphics::D3D9SemanticMap> semantics;
    Korvan::Managed<Korvan::Graphics::D3D9Program> program;
};

// Colour channels of a read-back pixel, within one step of rounding.
inline void ExpectColour(uint32_t pixel, int r, int g, int b, int a = 255)
{
    // The pixel is 0xAARRGGBB: 0xFF4080FF gives red 64, green 128, blue 255 and alpha 255.
    const int got[4] = {static_cast<int>((pixel >> 16) & 255), static_cast<int>((pixel >> 8) & 255),
                        static_cast<int>(pixel & 255), static_cast<int>(pixel >> 24)};
    const int want[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(want[i], got[i], 1) << "channel "
                                        << "rgba"[i] << " of " << std::hex << pixel;
}
} // namespace gpu
