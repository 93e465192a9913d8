// Each part's frame at 800 x 600 on the headless device from the built archive, beside an empty frame (key
// 0: the framebuffer cleared and read back only). Parts with a section sweep take their frames evenly across
// their section of the show: the camera between the timeline's first and last keys there, "EffectTime" from
// 0 to the section's length and the other probes the timeline drives. The frame ends with a read-back of one pixel so that the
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

// A camera pose of the timeline.
struct Pose
{
    float x, y, z, turn, pitch, fov;

    void Set(const char* name, const Pose& to, float f) const
    {
        auto mix = [f](float a, float b) { return a + (b - a) * f; };
        Camera(name, mix(x, to.x), mix(y, to.y), mix(z, to.z), mix(turn, to.turn), mix(pitch, to.pitch),
               mix(fov, to.fov));
    }
};

// A part's section of the show: its camera keys (demos/quelfor/sync/timeline.txt) and its length.
struct Section
{
    Pose first, last;
    float seconds;
};

const Section kCubesSection = {{-400, -180, 160, 320, 338, 70}, {-380, -200, 150, 326, 340, 70}, 27.43f};
const Section kCubePixelsSection = {{945, 945, 2600, 90, 270, 45}, {945, 945, 2350, 90, 270, 45}, 41.14f};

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
        const Section* section = nullptr;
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
            section = &kCubesSection;
            break;
        case 5:
            part = new CubePixels(app);
            Camera("Metaballs.Camera", -1400, 2500, 2500, 0, 0, 60);
            section = &kCubePixelsSection;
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
        int frame = 0;
        const int frames = static_cast<int>(bench.max_iterations);
        for (auto _ : bench)
        {
            framebuffer.Clear(7, 0, 0, 0, 0, 1.0f, 0);
            state->Framebuffer.Push(&framebuffer);
            state->Time.SetTop(time);
            if (section)
            {
                const float f = frames > 1 ? static_cast<float>(frame) / static_cast<float>(frames - 1) : 0;
                section->first.Set("Camera", section->last, f);
                Probe("EffectTime", f * section->seconds);
                // The scroller's keys span the cube wall's section.
                Probe("Scroll", f * 1400.0f);
                ++frame;
            }
            else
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
