// Each part's frame at 800 x 600 on the headless device from the built archive, beside an empty frame (key
// 0: the framebuffer cleared and read back only). The frame ends with a read-back of one pixel so that the
// device has finished it. Each part runs a fixed number of frames in an application of its own; run one part
// per process (bench_demos_quelfor --benchmark_filter=RunPart/Cubes/), as applications made one after
// another in one process trip over textures the device stand-in still holds from the one before.
#include "demos/quelfor/Balls.h"
#include "demos/quelfor/Corridor.h"
#include "demos/quelfor/CubePixels.h"
#include "demos/quelfor/Cubes.h"
#include "demos/quelfor/Tavlerom.h"
#include "korvan/graphics/d3d9/DX9DeviceFactory.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/resources/ZipFileSystem.h"
#include "tests/korvan/graphics/EngineDrawing.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>

using namespace Korvan;
using namespace Korvan::Utils;

namespace
{

void Probe(const char* name, float value)
{
    ProbeValue<float>(name).SetValue(value);
}

void Camera(const char* name, float x, float y, float z, float turn, float pitch, float fov)
{
    const String base(name);
    ProbeValue<float>(base + String(".Position.x")).SetValue(x);
    ProbeValue<float>(base + String(".Position.y")).SetValue(y);
    ProbeValue<float>(base + String(".Position.z")).SetValue(z);
    ProbeValue<float>(base + String(".Turn")).SetValue(turn);
    ProbeValue<float>(base + String(".Pitch")).SetValue(pitch);
    ProbeValue<float>(base + String(".Fov")).SetValue(fov);
}

void RunPart(benchmark::State& bench, int key)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Managed<Graphics::Device::Factory> factory(Graphics::DX9DeviceFactory::Create());
    Application* app = new Application();
    app->SetGraphicsBackend(factory.Get());
    app->SetResolution(800, 600);
    {
        Managed<IO::FileSystem> archive(Loaders::ZipFileSystem::Create(String(QUELFOR_ARCHIVE)));
        app->SetFileSystem(archive.Get());
    }
    app->Start();
    {
        Managed<Part> part;
        switch (key)
        {
        case 1:
            part = new Tavlerom(app->GetGraphicsDevice());
            Camera("Camera", -16, -10, 7, 340, 350, 70);
            break;
        case 3:
            part = new Corridor();
            Camera("Camera", 3, 0, 5, 0, 350, 70);
            break;
        case 4:
            part = new Cubes(app);
            Camera("Camera", -400, -180, 160, 320, 338, 70);
            break;
        case 5:
            part = new CubePixels(app);
            Camera("Metaballs.Camera", -1400, 2500, 2500, 0, 0, 60);
            Camera("Camera", 945, 945, 2600, 90, 270, 45);
            break;
        case 6:
            part = new Balls(app);
            Camera("Camera", 33, -150, 15, 270, 335, 50);
            Probe("Balls.BowlDiffuse.x", 0.9f);
            Probe("Balls.BowlDiffuse.y", 0.9f);
            Probe("Balls.BowlDiffuse.z", 0.85f);
            Probe("Balls.BlockDiffuse.x", 0.5f);
            Probe("Balls.BlockDiffuse.y", 0.7f);
            Probe("Balls.BlockDiffuse.z", 1.0f);
            break;
        default:
            break;
        }
        Framebuffer framebuffer(800, 450, 0, Graphics::PixelFormatRGBA8, true, false);
        framebuffer.Lock();
        State* state = app->GetState();
        double time = 1.0;
        for (auto _ : bench)
        {
            framebuffer.Clear(7, 0, 0, 0, 0, 1.0f, 0);
            state->Framebuffer.Push(&framebuffer);
            state->Time.SetTop(time);
            Probe("EffectTime", static_cast<float>(time));
            if (part.IsValid())
                part->Render(state);
            state->Framebuffer.Pop();
            Graphics::Texture2D* texture = framebuffer.BindAsTexture();
            benchmark::DoNotOptimize(
                EngineDrawing::Read(app->GetGraphicsDevice(), texture->GetSurface(0)).size());
            framebuffer.UnbindAsTexture();
            time += 1.0 / 60;
        }
        bench.counters["fps"] =
            benchmark::Counter(static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
        framebuffer.Unlock();
    }
    delete app;
}

} // namespace

BENCHMARK_CAPTURE(RunPart, EmptyFrame, 0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);
BENCHMARK_CAPTURE(RunPart, Tavlerom, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);
BENCHMARK_CAPTURE(RunPart, Corridor, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);
BENCHMARK_CAPTURE(RunPart, Cubes, 4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);
BENCHMARK_CAPTURE(RunPart, CubePixels, 5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);
BENCHMARK_CAPTURE(RunPart, Balls, 6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);
