// Draws and state changes through Graphics::Device on the Direct3D 9 backend against the same draws made
// directly in GL, render targets sampled every frame, volatile vertex buffers relocked many times a frame,
// and the time to compile a program. Benchmarks that compare two paths time both in the same run and
// report their ratio as a counter. Run with SDL_VIDEODRIVER=offscreen where there is no
// display.
#include "korvan/core/Managed.h"
#include "tests/compat/d3d9/GlDrawReference.h"
#include "tests/compat/d3d9/PairedTiming.h"
#include "tests/korvan/graphics/EngineDrawing.h"
#include "tests/korvan/graphics/TestWindows.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstring>
#include <utility>

using namespace Korvan;
using namespace Korvan::Graphics;

namespace
{
const int kSize = 256;
const int kDrawsPerFrame = 100;

struct EngineStand
{
    Window* window = Window::Create(kSize, kSize, "Korvan graphics benchmark", false);
    Device* device = nullptr;
    InputLayout* layout = nullptr;
    VertexBuffer* vertices = nullptr;

    EngineStand()
    {
        Managed<Device::Factory> factory(DX9DeviceFactory::Create());
        device = factory->CreateDevice(window, DepthStencilFormatD24S8, 0, 0);
        const InputElementDescriptor elements[] = {
            InputElementDescriptor(SemanticPosition, 0, 4, 0, DataTypeFloat32, false),
            InputElementDescriptor(SemanticTexcoord0, 0, 2, 16, DataTypeFloat32, false)};
        layout = device->CreateInputLayout(elements, 2);
        const std::vector<EngineDrawing::Vertex> quad = EngineDrawing::Rectangle(0, 0, kSize, kSize);
        vertices = device->CreateVertexBuffer(BufferModeStatic, 4 * sizeof(EngineDrawing::Vertex),
                                              sizeof(EngineDrawing::Vertex));
        vertices->SetData(quad.data(), 0, 4 * sizeof(EngineDrawing::Vertex));
        device->SetInputLayout(layout);
        device->SetVertexBuffer(0, vertices);
        device->SetPrimitiveType(PrimitiveTypeTriangleStrip);
        DepthStencilStateDescriptor noDepth;
        Managed<DepthStencilState> depth(device->CreateDepthStencilState(noDepth));
        device->SetDepthStencilState(depth.Get());
        // The strip's triangles are clockwise on screen, which the start state culls.
        RasterizerStateDescriptor noCulling;
        Managed<RasterizerState> rasterizer(device->CreateRasterizerState(noCulling));
        device->SetRasterizerState(rasterizer.Get());
    }
    ~EngineStand()
    {
        vertices->Release();
        layout->Release();
        device->Release();
        window->Release();
    }

    void MakeCurrent()
    {
        static_cast<compat::Device9*>(static_cast<D3D9Device*>(device)->GetD3DDevice())->MakeCurrent();
    }

    Program* Compile()
    {
        Managed<Shader> vs(device->CreateShader(ShaderTypeVertex, 0, "vsMain", 0, EngineDrawing::kSource));
        Managed<Shader> ps(device->CreateShader(ShaderTypePixel, 0, "psMain", 0, EngineDrawing::kSource));
        return device->CreateProgram(vs.Get(), ps.Get());
    }
};
} // namespace

// 100 textured quads a frame, each with a texture, a blend state and a constant that differ from the
// last; the blend state is looked up by descriptor before every draw, as the render state does.
struct EngineFrame
{
    explicit EngineFrame(EngineStand& s)
        : d(s.device), program(s.Compile()), textures{d->CreateTexture2D(16, 16, PixelFormatRGBA8, false),
                                                      d->CreateTexture2D(16, 16, PixelFormatRGBA8, false)}
    {
        SamplerStateDescriptor point;
        point.magFilter = point.minFilter = FilterModePoint;
        point.mipFilter = FilterModeNone;
        sampler = d->CreateSamplerState(point);
        blends[1].enabled = true;
        d->SetProgram(program.Get());
        const Math::Matrix4 transform = EngineDrawing::PixelToClip(kSize, kSize);
        program->GetParameter("Transform")->SetMatrix4Array(1, &transform);
        tint = program->GetParameter("Tint");
        image = program->GetParameter("Image");
    }
    ~EngineFrame()
    {
        d->SetProgram(nullptr);
        textures[0]->Release();
        textures[1]->Release();
    }

    void Draw()
    {
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            const Math::Vector4t<float> colour(i / 100.0f, 0.5f, 0.5f, 1);
            tint->SetFloat4Array(1, &colour);
            image->SetTexture(textures[i & 1], sampler.Get());
            BlendState* blend = d->CreateBlendState(blends[i & 1]);
            d->SetBlendState(blend);
            d->Draw(0, 4);
            blend->Release();
        }
        glFinish();
    }

    Device* d;
    Managed<Program> program;
    Texture* textures[2];
    Managed<SamplerState> sampler;
    BlendStateDescriptor blends[2];
    Parameter* tint = nullptr;
    Parameter* image = nullptr;
};

static void EngineDraws(benchmark::State& run)
{
    EngineStand s;
    EngineFrame frame(s);
    for (auto _ : run)
        frame.Draw();
    run.SetItemsProcessed(run.iterations() * kDrawsPerFrame);
}
BENCHMARK(EngineDraws)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same frame in plain GL.
static void DirectGlDraws(benchmark::State& run)
{
    Window* window = Window::Create(kSize, kSize, "Korvan graphics benchmark", false);
    {
        // The engine's blend state blends by source alpha.
        GlDrawReference gl(compat::SdlWindowOf(window->GetHandle()), kSize, GL_SRC_ALPHA,
                           GL_ONE_MINUS_SRC_ALPHA);
        for (auto _ : run)
            gl.Frame(kDrawsPerFrame);
    }
    run.SetItemsProcessed(run.iterations() * kDrawsPerFrame);
    window->Release();
}
BENCHMARK(DirectGlDraws)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The engine's frame and the plain GL frame taken in turns; rate_vs_gl is the engine's draw rate as a
// fraction of GL's.
static void EngineDrawRateAgainstGl(benchmark::State& run)
{
    EngineStand s;
    EngineFrame frame(s);
    Window* window = Window::Create(kSize, kSize, "Korvan graphics benchmark", false);
    {
        // The engine's blend state blends by source alpha.
        GlDrawReference gl(compat::SdlWindowOf(window->GetHandle()), kSize, GL_SRC_ALPHA,
                           GL_ONE_MINUS_SRC_ALPHA);
        PairedTiming timing;
        for (auto _ : run)
        {
            s.MakeCurrent();
            timing.Second([&] { frame.Draw(); });
            gl.MakeCurrent();
            timing.First([&] { gl.Frame(kDrawsPerFrame); });
        }
        timing.Report(run, "gl_us", "engine_us", "rate_vs_gl");
    }
    window->Release();
}
BENCHMARK(EngineDrawRateAgainstGl)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A 1280x720 render-target texture drawn into (one light textured quad) and then sampled into the back
// buffer, against the same frame sampling a texture that does not change; the argument says whether the
// sampler has a mip filter. Engine textures all have automatic mipmaps, so ratio is the cost of keeping
// the target's chain: with no mip filter it should be none, with one a single generation per frame.
static void EngineRenderTargetSampling(benchmark::State& run)
{
    EngineStand s;
    Device* d = s.device;
    Managed<Program> program(s.Compile());
    Managed<Texture2D> target(d->CreateTexture2D(1280, 720, PixelFormatRGBA8, true));
    Managed<Texture2D> still(d->CreateTexture2D(1280, 720, PixelFormatRGBA8, false));
    Managed<Texture2D> small(d->CreateTexture2D(16, 16, PixelFormatRGBA8, false));
    SamplerStateDescriptor linear;
    linear.magFilter = linear.minFilter = FilterModeLinear;
    linear.mipFilter = run.range(0) ? FilterModeLinear : FilterModeNone;
    Managed<SamplerState> sampler(d->CreateSamplerState(linear));
    d->SetProgram(program.Get());
    const Math::Vector4t<float> white(1, 1, 1, 1);
    program->GetParameter("Tint")->SetFloat4Array(1, &white);
    Parameter* transform = program->GetParameter("Transform");
    Parameter* image = program->GetParameter("Image");
    const Math::Matrix4 toTarget = EngineDrawing::PixelToClip(kSize, kSize);
    Surface* surface = target->GetSurface(0);
    Surface* back = d->GetBackBuffer();
    auto frame = [&](Texture2D* sampled)
    {
        d->SetRenderTargets(1, &surface, nullptr);
        transform->SetMatrix4Array(1, &toTarget);
        image->SetTexture(small.Get(), sampler.Get());
        d->Draw(0, 4);
        d->SetRenderTargets(1, &back, nullptr);
        image->SetTexture(sampled, sampler.Get());
        d->Draw(0, 4);
        glFinish();
    };
    frame(still.Get()); // the still texture's chain is made once, here
    PairedTiming timing;
    for (auto _ : run)
    {
        timing.First([&] { frame(target.Get()); });
        timing.Second([&] { frame(still.Get()); });
    }
    timing.Report(run, "target_us", "still_us", "ratio");
    d->SetProgram(nullptr);
}
BENCHMARK(EngineRenderTargetSampling)->ArgName("mipfilter")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 200 locks of one small quad each, with a draw after each, in a volatile vertex buffer of the
// argument's size (every lock discards) against the same locks of a dynamic buffer (no flags), taken in
// turns; ratio is the volatile frame over the dynamic one.
static void EngineVolatileBufferLocks(benchmark::State& run)
{
    EngineStand s;
    Device* d = s.device;
    Managed<Program> program(s.Compile());
    Managed<Texture2D> small(d->CreateTexture2D(16, 16, PixelFormatRGBA8, false));
    SamplerStateDescriptor point;
    point.magFilter = point.minFilter = FilterModePoint;
    point.mipFilter = FilterModeNone;
    Managed<SamplerState> sampler(d->CreateSamplerState(point));
    d->SetProgram(program.Get());
    const Math::Matrix4 transform = EngineDrawing::PixelToClip(kSize, kSize);
    program->GetParameter("Transform")->SetMatrix4Array(1, &transform);
    program->GetParameter("Image")->SetTexture(small.Get(), sampler.Get());
    const int size = static_cast<int>(run.range(0));
    Managed<VertexBuffer> volatileBuffer(
        d->CreateVertexBuffer(BufferModeVolatile, size, sizeof(EngineDrawing::Vertex)));
    Managed<VertexBuffer> dynamicBuffer(
        d->CreateVertexBuffer(BufferModeDynamic, size, sizeof(EngineDrawing::Vertex)));
    // A quad of a few pixels, so that the frame measures the locks more than the filling.
    const std::vector<EngineDrawing::Vertex> quad = EngineDrawing::Rectangle(0, 0, 4, 4);
    const int bytes = static_cast<int>(quad.size() * sizeof(EngineDrawing::Vertex));
    auto frame = [&](VertexBuffer* buffer)
    {
        d->SetVertexBuffer(0, buffer);
        for (int i = 0; i < 200; ++i)
        {
            void* data = buffer->Lock(LockModeWrite, 0, bytes);
            std::memcpy(data, quad.data(), static_cast<size_t>(bytes));
            buffer->Unlock();
            d->Draw(0, 4);
        }
        glFinish();
    };
    PairedTiming timing;
    for (auto _ : run)
    {
        timing.First([&] { frame(volatileBuffer.Get()); });
        timing.Second([&] { frame(dynamicBuffer.Get()); });
    }
    timing.Report(run, "volatile_us", "dynamic_us", "ratio");
    d->SetVertexBuffer(0, s.vertices);
    d->SetProgram(nullptr);
}
BENCHMARK(EngineVolatileBufferLocks)
    ->ArgName("bytes")
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMicrosecond);

// Compiling a vertex and pixel shader pair from HLSL into a program, and its first draw.
static void CompileProgram(benchmark::State& run)
{
    EngineStand s;
    // The device tells programs apart by address: the previous one stays alive until the next exists.
    Program* previous = nullptr;
    for (auto _ : run)
    {
        Program* program = s.Compile();
        s.device->SetProgram(program);
        s.device->Draw(0, 4);
        glFinish();
        if (previous)
            previous->Release();
        previous = program;
    }
    s.device->SetProgram(nullptr);
    if (previous)
        previous->Release();
}
BENCHMARK(CompileProgram)->Unit(benchmark::kMillisecond);
