// Draws and state changes through the Direct3D 9 stand-in against the same draws made directly in GL,
// render targets sampled with and without automatic mipmaps, dynamic buffers relocked many times a
// frame, and the time to compile and link a vertex and pixel shader pair. Benchmarks that compare two
// paths time both in the same run and report their ratio as a counter.
#include "compat/d3d9/Device9.h"
#include "compat/d3dx9/d3dx9.h"
#include "compat/win32/WindowObject.h"
#include "tests/compat/d3d9/GlDrawReference.h"
#include "tests/compat/d3d9/PairedTiming.h"
#include "tests/compat/d3d9/TestWindow.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstring>
#include <string>

namespace
{
const char* kSource = R"(
float4x4 Transform;
float4 Tint;
sampler2D Image;
struct VsIn { float4 position : K_POSITION; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VsOut vsMain(VsIn i) { VsOut o; o.position = mul(Transform, i.position); o.uv = i.uv; return o; }
float4 psMain(VsOut i) : COLOR { return tex2D(Image, i.uv) * Tint; }
)";
const D3DXMACRO kMacros[] = {{"K_POSITION", "TEXCOORD0"}, {"K_TEXCOORD0", "TEXCOORD8"}, {nullptr, nullptr}};
const int kSize = 256;
// A quad over the whole target. Direct3D puts pixel centres on integer coordinates, so the stand-in's
// quad is shifted by half a pixel to cover exactly the pixels of the plain GL one.
const float kHalf = 1.0f / kSize;
const float kQuad[] = {-1 - kHalf, 1 + kHalf,  0.5f, 1, 0, 0, 1 - kHalf, 1 + kHalf,  0.5f, 1, 1, 0,
                       -1 - kHalf, -1 + kHalf, 0.5f, 1, 0, 1, 1 - kHalf, -1 + kHalf, 0.5f, 1, 1, 1};
const int kDrawsPerFrame = 100;

struct Stand
{
    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;

    Stand()
    {
        window = MakeTestWindow(kSize, kSize);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &p, &device);
    }
    ~Stand()
    {
        device->Release();
        d3d->Release();
        DestroyWindow(window);
    }
};

bool Compile(IDirect3DDevice9* device, IDirect3DVertexShader9** vs, IDirect3DPixelShader9** ps,
             LPD3DXCONSTANTTABLE* vsTable, LPD3DXCONSTANTTABLE* psTable)
{
    for (int stage = 0; stage < 2; ++stage)
    {
        LPD3DXBUFFER code = nullptr;
        LPD3DXCONSTANTTABLE table = nullptr;
        if (FAILED(D3DXCompileShader(kSource, static_cast<UINT>(std::strlen(kSource)), kMacros, nullptr,
                                     stage ? "psMain" : "vsMain", stage ? "ps_3_0" : "vs_3_0",
                                     D3DXSHADER_PACKMATRIX_ROWMAJOR, &code, nullptr, &table)))
            return false;
        const DWORD* words = static_cast<const DWORD*>(code->GetBufferPointer());
        if (stage)
            device->CreatePixelShader(words, ps);
        else
            device->CreateVertexShader(words, vs);
        code->Release();
        (stage ? *psTable : *vsTable) = table;
    }
    return true;
}

// The textured quad of the draw benchmarks on a device: the program with its constants, the vertex
// declaration, a static quad over the whole target and two small textures.
struct Scene : Stand
{
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    LPD3DXCONSTANTTABLE vsTable = nullptr, psTable = nullptr;
    IDirect3DVertexBuffer9* quad = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DTexture9* textures[2] = {};
    D3DXHANDLE tint = nullptr;
    bool ready = false;

    Scene()
    {
        IDirect3DDevice9* d = device;
        if (!Compile(d, &vs, &ps, &vsTable, &psTable))
            return;
        d->CreateVertexBuffer(sizeof(kQuad), 0, 0, D3DPOOL_MANAGED, &quad, nullptr);
        void* data = nullptr;
        quad->Lock(0, 0, &data, 0);
        std::memcpy(data, kQuad, sizeof(kQuad));
        quad->Unlock();
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                              {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 8},
                                              D3DDECL_END()};
        d->CreateVertexDeclaration(elements, &declaration);
        for (IDirect3DTexture9*& t : textures)
            d->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
        d->SetVertexDeclaration(declaration);
        d->SetStreamSource(0, quad, 0, 24);
        d->SetVertexShader(vs);
        d->SetPixelShader(ps);
        d->SetRenderState(D3DRS_ZENABLE, FALSE);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        vsTable->SetFloatArray(d, vsTable->GetConstantByName(nullptr, "Transform"), identity, 16);
        tint = psTable->GetConstantByName(nullptr, "Tint");
        ready = true;
    }
    ~Scene()
    {
        for (IUnknown* o :
             {static_cast<IUnknown*>(textures[0]), static_cast<IUnknown*>(textures[1]),
              static_cast<IUnknown*>(declaration), static_cast<IUnknown*>(quad), static_cast<IUnknown*>(vs),
              static_cast<IUnknown*>(ps), static_cast<IUnknown*>(vsTable), static_cast<IUnknown*>(psTable)})
            if (o)
                o->Release();
    }

    // 100 textured quads, each with a texture, a blend state and a constant that differ from the last.
    void Frame()
    {
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            const float colour[4] = {i / 100.0f, 0.5f, 0.5f, 1};
            psTable->SetFloatArray(device, tint, colour, 4);
            device->SetTexture(0, textures[i & 1]);
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, i & 1);
            device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        }
        glFinish();
    }
    void MakeCurrent() { static_cast<compat::Device9*>(device)->MakeCurrent(); }
};
} // namespace

static void StandInDraws(benchmark::State& run)
{
    Scene s;
    if (!s.ready)
    {
        run.SkipWithError("compile failed");
        return;
    }
    for (auto _ : run)
        s.Frame();
    run.SetItemsProcessed(run.iterations() * kDrawsPerFrame);
}
BENCHMARK(StandInDraws)->Unit(benchmark::kMicrosecond);

// The same frame in plain GL.
static void DirectGlDraws(benchmark::State& run)
{
    HWND handle = MakeTestWindow(kSize, kSize);
    {
        GlDrawReference gl(compat::SdlWindowOf(handle), kSize);
        for (auto _ : run)
            gl.Frame(kDrawsPerFrame);
    }
    run.SetItemsProcessed(run.iterations() * kDrawsPerFrame);
    DestroyWindow(handle);
}
BENCHMARK(DirectGlDraws)->Unit(benchmark::kMicrosecond);

// The stand-in's frame and the plain GL frame taken in turns; rate_vs_gl is the stand-in's draw rate
// as a fraction of GL's.
static void StandInDrawRateAgainstGl(benchmark::State& run)
{
    Scene s;
    if (!s.ready)
    {
        run.SkipWithError("compile failed");
        return;
    }
    HWND handle = MakeTestWindow(kSize, kSize);
    {
        GlDrawReference gl(compat::SdlWindowOf(handle), kSize);
        PairedTiming timing;
        for (auto _ : run)
        {
            s.MakeCurrent();
            timing.Second([&] { s.Frame(); });
            gl.MakeCurrent();
            timing.First([&] { gl.Frame(kDrawsPerFrame); });
        }
        timing.Report(run, "gl_us", "standin_us", "rate_vs_gl");
    }
    DestroyWindow(handle);
}
BENCHMARK(StandInDrawRateAgainstGl)->Unit(benchmark::kMicrosecond);

// A 1280x720 render-target texture drawn into (one light textured quad) and then sampled into the back
// buffer, with automatic mipmaps and without, in turns; the argument says whether the sampler has a mip
// filter. ratio is the frame with automatic mipmaps over the frame without.
static void RenderTargetSampling(benchmark::State& run)
{
    Scene s;
    if (!s.ready)
    {
        run.SkipWithError("compile failed");
        return;
    }
    IDirect3DDevice9* d = s.device;
    const bool mipFilter = run.range(0) != 0;
    IDirect3DTexture9* targets[2] = {};
    IDirect3DSurface9* levels[2] = {};
    for (int k = 0; k < 2; ++k)
    {
        d->CreateTexture(1280, 720, k == 0 ? 0 : 1,
                         D3DUSAGE_RENDERTARGET | (k == 0 ? D3DUSAGE_AUTOGENMIPMAP : 0), D3DFMT_A8R8G8B8,
                         D3DPOOL_DEFAULT, &targets[k], nullptr);
        targets[k]->GetSurfaceLevel(0, &levels[k]);
    }
    IDirect3DSurface9* back = nullptr;
    d->GetRenderTarget(0, &back);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, mipFilter ? D3DTEXF_LINEAR : D3DTEXF_NONE);
    const float white[4] = {1, 1, 1, 1};
    s.psTable->SetFloatArray(d, s.tint, white, 4);
    auto frame = [&](int k)
    {
        d->SetRenderTarget(0, levels[k]);
        d->SetTexture(0, s.textures[0]);
        d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        d->SetRenderTarget(0, back);
        d->SetTexture(0, targets[k]);
        d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        glFinish();
    };
    PairedTiming timing;
    for (auto _ : run)
    {
        timing.First([&] { frame(0); });
        timing.Second([&] { frame(1); });
    }
    timing.Report(run, "automips_us", "plain_us", "ratio");
    d->SetTexture(0, nullptr);
    back->Release();
    for (int k = 0; k < 2; ++k)
    {
        levels[k]->Release();
        targets[k]->Release();
    }
}
BENCHMARK(RenderTargetSampling)->ArgName("mipfilter")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 200 locks of one small quad each, with a draw after each, in a dynamic vertex buffer of the first
// argument's size. The second argument picks the locks: 0, every lock DISCARD at the start of the
// buffer; 1, one DISCARD then NOOVERWRITE locks appended behind it. ratio is that frame over the frame
// of the same locks without flags, taken in turns.
static void DynamicBufferLocks(benchmark::State& run)
{
    Scene s;
    if (!s.ready)
    {
        run.SkipWithError("compile failed");
        return;
    }
    IDirect3DDevice9* d = s.device;
    const UINT size = static_cast<UINT>(run.range(0));
    const bool ring = run.range(1) != 0;
    const int locks = 200;
    // A quad of a few pixels, so that the frame measures the locks more than the filling.
    const float small[] = {-1, -0.9f, 0.5f, 1, 0, 0, -0.9f, -0.9f, 0.5f, 1, 1, 0,
                           -1, -1,    0.5f, 1, 0, 1, -0.9f, -1,    0.5f, 1, 1, 1};
    const UINT quadBytes = sizeof(small);
    IDirect3DVertexBuffer9* buffers[2] = {};
    for (IDirect3DVertexBuffer9*& b : buffers)
        d->CreateVertexBuffer(size, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &b, nullptr);
    d->SetTexture(0, s.textures[0]);
    auto frame = [&](IDirect3DVertexBuffer9* buffer, bool flagged)
    {
        d->SetStreamSource(0, buffer, 0, 24);
        for (int i = 0; i < locks; ++i)
        {
            const UINT offset = ring ? (i * quadBytes) % (size - size % quadBytes) : 0;
            DWORD flags = 0;
            if (flagged)
                flags = !ring || offset == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
            void* data = nullptr;
            buffer->Lock(offset, quadBytes, &data, flags);
            std::memcpy(data, small, quadBytes);
            buffer->Unlock();
            d->DrawPrimitive(D3DPT_TRIANGLESTRIP, offset / 24, 2);
        }
        glFinish();
    };
    PairedTiming timing;
    for (auto _ : run)
    {
        timing.First([&] { frame(buffers[0], true); });
        timing.Second([&] { frame(buffers[1], false); });
    }
    timing.Report(run, "flagged_us", "plain_us", "ratio");
    d->SetStreamSource(0, s.quad, 0, 24);
    for (IDirect3DVertexBuffer9* b : buffers)
        b->Release();
}
BENCHMARK(DynamicBufferLocks)
    ->ArgNames({"bytes", "ring"})
    ->Args({1 << 20, 0})
    ->Args({1 << 20, 1})
    ->Args({4 << 20, 0})
    ->Args({4 << 20, 1})
    ->Unit(benchmark::kMicrosecond);

// Compiling a vertex and pixel shader pair from HLSL and linking it at its first draw.
static void CompileProgram(benchmark::State& run)
{
    Stand s;
    IDirect3DDevice9* d = s.device;
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* decl = nullptr;
    d->CreateVertexDeclaration(elements, &decl);
    d->SetVertexDeclaration(decl);
    for (auto _ : run)
    {
        IDirect3DVertexShader9* vs = nullptr;
        IDirect3DPixelShader9* ps = nullptr;
        LPD3DXCONSTANTTABLE vsTable = nullptr, psTable = nullptr;
        if (!Compile(d, &vs, &ps, &vsTable, &psTable))
        {
            run.SkipWithError("compile failed");
            break;
        }
        d->SetVertexShader(vs);
        d->SetPixelShader(ps);
        d->DrawPrimitive(D3DPT_POINTLIST, 0, 1);
        glFinish();
        for (IUnknown* o : {static_cast<IUnknown*>(vs), static_cast<IUnknown*>(ps),
                            static_cast<IUnknown*>(vsTable), static_cast<IUnknown*>(psTable)})
            o->Release();
    }
    decl->Release();
}
BENCHMARK(CompileProgram)->Unit(benchmark::kMillisecond);
