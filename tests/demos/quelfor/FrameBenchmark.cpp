// The show's frame around the part, at 800 x 600 on the headless device from the built archive: the
// framebuffer of the 800 x 450 picture cleared, no part (key 0), post-processing, the typewriter, the picture
// drawn onto the back buffer and presented, the device waited for at the end of every frame. Beside it the
// same with the post-processing's glow and lines, and with a typed page. What this costs is what every part
// of the show pays on top of its own frame. Besides the frame rate each run gives cpu_ms, the process's CPU
// time per frame. Run with SDL_VIDEODRIVER=offscreen where there is no display;
// one case per process (--benchmark_filter=Frame/Neutral/), as in the parts benchmark.
#include "demos/quelfor/Playback.h"
#include "korvan/graphics/d3d9/DX9DeviceFactory.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/resources/ZipFileSystem.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <ctime>
#include <memory>

using namespace Korvan;
using namespace Korvan::Utils;

namespace
{

// The CPU time of the whole process (the rasteriser threads included), which the machine's load sways
// less than the frame's time.
double ProcessSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void Probe(const char* name, float value)
{
    ProbeValue<float>(name).SetValue(value);
}

enum Extra
{
    Neutral,
    GlowAndLines,
    TypedPage,
};

void Frame(benchmark::State& bench, Extra extra)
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
        const Playback::Picture picture = Playback::FitPicture(app->GetResolution(), 800.0f / 600.0f);
        Managed<Postproc> postproc(new Postproc(app->GetGraphicsDevice(), static_cast<float>(picture.width),
                                                static_cast<float>(picture.height)));
        Managed<Typewriter> typewriter(new Typewriter(app));
        Framebuffer framebuffer(picture.width, picture.height, 0, Graphics::PixelFormatRGBA8, true, true);
        framebuffer.Lock();
        Managed<GeoStream> quad(
            Playback::MakePictureQuad(app->GetGraphicsDevice(), app->GetResolution(), picture));
        Resource<Graphics::Program, ResourceTypeProgram> program("fbprog.cg");
        HashMap<int, Part*> parts(6);
        ProbeValue<int> partProbe("Part");
        Probe("ClearColor.w", 1);
        Probe("Typewriter.Camera.Position.z", -400);
        Probe("Typewriter.Camera.Fov", 60);
        if (extra == GlowAndLines)
        {
            Probe("Postproc.Fuckup", 0.2f);
            Probe("Postproc.Glow", 0.5f);
            Probe("Postproc.Lines", 1);
            Probe("Saturation", 0.5f);
            Probe("Value", -0.2f);
        }
        if (extra == TypedPage)
        {
            Probe("Typewriter.String", 9);
            Probe("Typewriter.Time", 12);
        }
        double time = 1.0;
        const double cpuStart = ProcessSeconds();
        for (auto _ : bench)
        {
            Playback::RenderFrame(app->GetState(), &framebuffer, parts, partProbe, postproc, typewriter,
                                  quad.Get(), program, time);
            app->GetGraphicsDevice()->Present();
            glFinish();
            time += 1.0 / 60;
        }
        const double frames = static_cast<double>(bench.iterations());
        bench.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
        bench.counters["cpu_ms"] = frames > 0 ? (ProcessSeconds() - cpuStart) * 1000.0 / frames : 0.0;
        framebuffer.Unlock();
    }
    delete app;
}

} // namespace

BENCHMARK_CAPTURE(Frame, Neutral, Neutral)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);
BENCHMARK_CAPTURE(Frame, GlowAndLines, GlowAndLines)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(300);
BENCHMARK_CAPTURE(Frame, TypedPage, TypedPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);
