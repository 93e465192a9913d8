// Each part's frame at 800 x 600 on the headless device from the built archive, beside an empty frame (key
// 0: the framebuffer cleared and read back only). The frame ends with a read-back of the framebuffer so that
// the device has finished it. Each part runs a fixed number of frames in an application of its own; run one
// part per process (bench_demos_quelfor --benchmark_filter=RunPart/Cubes/), as applications made one after
// another in one process trip over textures the device stand-in still holds from the one before.
// RunPart renders each part at one fixed camera. ShowPart renders it as the show does: the studio root with
// the archive's sync data sets every probe (the cameras, the clear colour, the slime's motion, EffectTime) at
// times spread evenly over the part's section of demos/quelfor/sync/sections.txt; like RunPart into a
// framebuffer without mipmaps, so that both give the part's own cost. ShowFrame draws the show's whole frame
// at those times: the part into the show's framebuffer (with mipmaps), the post-processing, the typewriter,
// the framebuffer on the back buffer and the present (Playback::RenderFrame and Application::Update, the
// playback loop's body), ShowFrame/Empty the same frame with no part in the table. The frame is waited for
// (glFinish) after the present. ShowFrameChain draws that frame with the whole post-processing chain on
// (desaturation, distortion, glow and lines), ShowFrameChainOblique/CubePixels also with the camera looking
// down on the cube wall at an angle. Besides the frame rate each run gives cpu_ms, the CPU time of the whole
// process per frame (the rasteriser threads included), which the machine's load sways less.
#include "BenchmarkStand.h"

#include "demos/quelfor/Balls.h"
#include "demos/quelfor/Corridor.h"
#include "demos/quelfor/CubePixels.h"
#include "demos/quelfor/Cubes.h"
#include "demos/quelfor/Slime.h"
#include "demos/quelfor/Tavlerom.h"
#include "korvan/core/Exception.h"
#include "korvan/math/Vector4t.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/gui/Widget.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/probes/ProbeVector.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/studio/Root.h"
#include "tests/korvan/graphics/EngineDrawing.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <functional>
#include <memory>
#include <string>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace DemoBench;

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

// The studio root as the demo sets it up; with the sync data loaded from the archive when asked.
Studio::Root* MakeRoot(Application* app, bool load)
{
    Studio::Root* root = new Studio::Root(app);
    root->SetFont(GUI::FontResource("arial.ttf:12"));
    root->SetDataFolder(Studio::FolderResource("studio"));
    root->SetBPM(140.0);
    if (load)
    {
        root->Load();
        GUI::Widget::CollectGarbage();
    }
    return root;
}

// The root goes before the application, and the proxy lets go of it first (as the demo's does).
void DropRoot(Application* app, Studio::Root* root)
{
    app->GetResourceProxy()->SetStudioRoot(nullptr);
    app->GetResourceProxy()->SetSkin(nullptr);
    root->Release();
    GUI::Widget::CollectGarbage();
}

// The part under a key of the part table.
Part* MakePart(Application* app, Studio::Root* root, int key)
{
    switch (key)
    {
    case 1:
    case 7:
        return new Tavlerom(app->GetGraphicsDevice());
    case 2:
        return new Slime(app, root);
    case 3:
        return new Corridor();
    case 4:
        return new Cubes(app);
    case 5:
        return new CubePixels(app);
    case 6:
        return new Balls(app);
    default:
        return nullptr;
    }
}

void RunPartFrames(benchmark::State& bench, int key)
{
    Managed<Graphics::Device::Factory> factory;
    Application* app = StartApplication(factory);
    Studio::Root* root = MakeRoot(app, false);
    {
        Managed<Part> part(MakePart(app, root, key));
        switch (key)
        {
        case 1:
            Camera("Camera", -16, -10, 7, 340, 350, 70);
            break;
        case 2:
            // Where the slime's section starts; the creature at rest (no sync data).
            Camera("Camera", -221.76f, -264.29f, 60, 310, 355.07f, 70);
            break;
        case 3:
            Camera("Camera", 3, 0, 5, 0, 350, 70);
            break;
        case 4:
            Camera("Camera", -400, -180, 160, 320, 338, 70);
            break;
        case 5:
            Camera("Metaballs.Camera", -1400, 2500, 2500, 0, 0, 60);
            Camera("Camera", 945, 945, 2600, 90, 270, 45);
            break;
        case 6:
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
        const double cpuStart = ProcessSeconds();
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
        Report(bench, cpuStart);
        framebuffer.Unlock();
    }
    DropRoot(app, root);
    delete app;
}

// The first and the last second of the first section of the show that shows the part key.
bool FindSection(int key, double& from, double& to)
{
    for (const Section& section : ReadSections())
        if (section.key == key)
        {
            from = section.from;
            to = section.to;
            return true;
        }
    return false;
}

// The studio time of frame i of n spread over the section, and the probes the sync data gives there.
double Tick(Studio::Root* root, double from, double to, int64_t i, int64_t n)
{
    root->SetTime(from + (to - from) * (static_cast<double>(i) + 0.5) / static_cast<double>(n));
    root->Tick();
    return root->GetTime();
}

void ShowPartFrames(benchmark::State& bench, int key)
{
    double from = 0, to = 0;
    if (!FindSection(key, from, to))
    {
        bench.SkipWithError("the part key has no section in the show");
        return;
    }
    Managed<Graphics::Device::Factory> factory;
    Application* app = StartApplication(factory);
    Studio::Root* root = MakeRoot(app, true);
    {
        Managed<Part> part(MakePart(app, root, key));
        Framebuffer framebuffer(800, 450, 0, Graphics::PixelFormatRGBA8, true, false);
        framebuffer.Lock();
        State* state = app->GetState();
        const int64_t frames = bench.max_iterations;
        int64_t frame = 0;
        const double cpuStart = ProcessSeconds();
        for (auto _ : bench)
        {
            const double time = Tick(root, from, to, frame++, frames);
            const Math::Vector4t<float> clear =
                ProbeVector<Math::Vector4t<float>, 4>("ClearColor").GetValue();
            framebuffer.Clear(7, clear.x, clear.y, clear.z, clear.w, 1.0f, 0);
            state->Framebuffer.Push(&framebuffer);
            state->Time.SetTop(time);
            part->Render(state);
            state->Framebuffer.Pop();
            Graphics::Texture2D* texture = framebuffer.BindAsTexture();
            benchmark::DoNotOptimize(
                EngineDrawing::Read(app->GetGraphicsDevice(), texture->GetSurface(0)).size());
            framebuffer.UnbindAsTexture();
        }
        Report(bench, cpuStart);
        framebuffer.Unlock();
    }
    DropRoot(app, root);
    delete app;
}

// What a whole frame adds to the sync data's probes: nothing, the whole post-processing chain (the values
// of the frame benchmark's glow and lines: desaturation, distortion, glow and lines all on), or that chain
// with the camera looking down on the scene at an angle (for the cube wall: three sides of its cubes face
// the camera).
enum FrameExtra
{
    AsSynced,
    WholeChain,
    WholeChainOblique,
};

void SetFrameExtra(FrameExtra extra)
{
    if (extra == AsSynced)
        return;
    SetWholeChain();
    if (extra == WholeChainOblique)
    {
        Probe("Camera.Position.x", 945);
        Probe("Camera.Position.y", -250);
        Probe("Camera.Position.z", 800);
        Probe("Camera.Turn", 240);
        Probe("Camera.Pitch", 325);
        Probe("Camera.Roll", 0);
        Probe("Camera.Fov", 50);
    }
}

// key 0: the frame of the first section with an empty part table.
void ShowFrameFrames(benchmark::State& bench, int key, FrameExtra extra)
{
    double from = 0, to = 0;
    if (!FindSection(key == 0 ? 1 : key, from, to))
    {
        bench.SkipWithError("the part key has no section in the show");
        return;
    }
    Managed<Graphics::Device::Factory> factory;
    Application* app = StartApplication(factory);
    Studio::Root* root = MakeRoot(app, true);
    {
        Managed<Part> part(MakePart(app, root, key));
        FrameStand show(app);
        if (part.IsValid())
            show.parts.Add(key, part.Get());
        const int64_t frames = bench.max_iterations;
        int64_t frame = 0;
        const double cpuStart = ProcessSeconds();
        for (auto _ : bench)
        {
            const double time = Tick(root, from, to, frame++, frames);
            SetFrameExtra(extra);
            show.Render(time);
            app->Update();
            glFinish();
        }
        Report(bench, cpuStart);
        show.Unlock();
    }
    DropRoot(app, root);
    delete app;
}

// A run that throws is reported with the exception's message.
template <class... Arguments>
void Reported(void (*run)(benchmark::State&, int, Arguments...), benchmark::State& bench, int key,
              Arguments... arguments)
{
    try
    {
        run(bench, key, arguments...);
    }
    catch (const Exception& e)
    {
        bench.SkipWithError(e.GetMessage().GetCString());
    }
}

void RunPart(benchmark::State& bench, int key)
{
    Reported(RunPartFrames, bench, key);
}

void ShowPart(benchmark::State& bench, int key)
{
    Reported(ShowPartFrames, bench, key);
}

void ShowFrame(benchmark::State& bench, int key)
{
    Reported(ShowFrameFrames, bench, key, AsSynced);
}

void ShowFrameChain(benchmark::State& bench, int key)
{
    Reported(ShowFrameFrames, bench, key, WholeChain);
}

void ShowFrameChainOblique(benchmark::State& bench, int key)
{
    Reported(ShowFrameFrames, bench, key, WholeChainOblique);
}

} // namespace

BENCHMARK_CAPTURE(RunPart, EmptyFrame, 0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);
BENCHMARK_CAPTURE(RunPart, Tavlerom, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);
BENCHMARK_CAPTURE(RunPart, Slime, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);
BENCHMARK_CAPTURE(RunPart, Corridor, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);
BENCHMARK_CAPTURE(RunPart, Cubes, 4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);
BENCHMARK_CAPTURE(RunPart, CubePixels, 5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);
BENCHMARK_CAPTURE(RunPart, Balls, 6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);

BENCHMARK_CAPTURE(ShowPart, Tavlerom, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowPart, Slime, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowPart, Corridor, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowPart, Cubes, 4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowPart, CubePixels, 5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowPart, Balls, 6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowPart, TavleromOutro, 7)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowFrame, Empty, 0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowFrame, Tavlerom, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowFrame, Slime, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowFrame, Corridor, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowFrame, Cubes, 4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowFrame, CubePixels, 5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowFrame, Balls, 6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowFrame, TavleromOutro, 7)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowFrameChain, Empty, 0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowFrameChain, Tavlerom, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowFrameChain, Slime, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowFrameChain, Corridor, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowFrameChain, Cubes, 4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowFrameChain, CubePixels, 5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(240);
BENCHMARK_CAPTURE(ShowFrameChain, Balls, 6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);
BENCHMARK_CAPTURE(ShowFrameChain, TavleromOutro, 7)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(240);
BENCHMARK_CAPTURE(ShowFrameChainOblique, CubePixels, 5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(240);
