// The post-processing with glow and lines against one copy, both at 800 x 450 on the Direct3D 9 device; the
// GPU is waited for in every iteration. One Apply should cost at most 6 copies.
// Run with SDL_VIDEODRIVER=offscreen where there is no display.
#include "demos/quelfor/Postproc.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/d3d9/DX9DeviceFactory.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/render/Framebuffer.h"
#include "tests/demos/quelfor/DemoPrograms.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace DemoTest;

namespace
{
// Expresses the chain's cost in units of one plain copy. Each benchmark function builds its own
// stand, which starts the application on in-memory files, fixes the probes and runs the chain
// once; only the loop after that is timed. Google Benchmark may call a function several times to
// settle the iteration count, and each call repeats this setup.
const int kWidth = 800, kHeight = 450;

struct PostprocStand
{
    KorvanTest::MemoryFileSystem* files = new KorvanTest::MemoryFileSystem();
    Managed<Graphics::Device::Factory> factory;
    Application* app = new Application();
    Postproc* postproc = nullptr;
    Framebuffer* source = nullptr;
    Framebuffer* target = nullptr;

    PostprocStand()
    {
        files->files["desaturate.cg"] = Text(kDesaturateProgram);
        files->files["distort.cg"] = Text(kDistortProgram);
        files->files["blit.cg"] = Text(kBlitProgram);
        files->files["lines.png"] = UniformPng(4, 256, {128, 128, 128, 255});
        factory = Graphics::DX9DeviceFactory::Create();
        app->SetGraphicsBackend(factory.Get());
        app->SetResolution(kWidth, kHeight);
        app->SetFileSystem(files);
        app->Start();
        postproc = new Postproc(app->GetGraphicsDevice(), kWidth, kHeight);
        source = new Framebuffer(kWidth, kHeight, 0, Graphics::PixelFormatRGBA8, true, true);
        target = new Framebuffer(kWidth, kHeight, 0, Graphics::PixelFormatRGBA8, true, true);
        // Apply throws on an unlocked source, so the lock has to come before the first run.
        source->Lock();
        target->Lock();
        source->Clear(Graphics::ClearFlagColor, 0.5f, 0.25f, 1, 1, 1, 0);
        // Set before the first Apply, so that with glow and lines above zero it already takes the
        // blur and line passes.
        ProbeValue<float>("Postproc.Fuckup").SetValue(0.01f);
        ProbeValue<float>("Postproc.Glow").SetValue(0.5f);
        ProbeValue<float>("Postproc.Lines").SetValue(1);
        ProbeValue<float>("Saturation").SetValue(0.8f);
        ProbeValue<float>("Value").SetValue(1);
        // The blur's temporaries come from the pool from the first run on.
        postproc->Apply(source, source, 0);
        // Drains the setup's GPU work, which the first timed iteration would otherwise wait for.
        glFinish();
    }
    ~PostprocStand()
    {
        // The framebuffers and Postproc go before the application whose device they use; the
        // factory, a Managed member, is released after this body.
        delete target;
        delete source;
        postproc->Release();
        delete app;
        files->Release();
    }
};
} // namespace

static void PostprocCopy(benchmark::State& run)
{
    PostprocStand s;
    for (auto _ : run)
    {
        s.postproc->Copy(s.source, s.target);
        glFinish();
    }
}
// CPU time would miss the GPU's share whenever the thread sleeps in glFinish.
BENCHMARK(PostprocCopy)->Unit(benchmark::kMicrosecond)->UseRealTime();

static void PostprocApplyWithGlowAndLines(benchmark::State& run)
{
    PostprocStand s;
    float time = 0;
    for (auto _ : run)
    {
        // Source and target are one framebuffer, so each iteration processes the previous one's
        // result, at times 0.02, 0.04 and so on.
        s.postproc->Apply(s.source, s.source, time += 0.02f);
        glFinish();
    }
}
BENCHMARK(PostprocApplyWithGlowAndLines)->Unit(benchmark::kMicrosecond)->UseRealTime();
