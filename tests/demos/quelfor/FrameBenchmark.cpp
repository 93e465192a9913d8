// The show's frame around the part, at 800 x 600 on the headless device from the built archive: the
// framebuffer of the 800 x 450 picture cleared, no part (key 0), post-processing, the typewriter, the picture
// drawn onto the back buffer and presented, the device waited for at the end of every frame. Beside it the
// same with the post-processing's glow and lines, and with a typed page. What this costs is what every part
// of the show pays on top of its own frame. Besides the frame rate each run gives cpu_ms, the process's CPU
// time per frame. Run with SDL_VIDEODRIVER=offscreen where there is no display;
// one case per process (--benchmark_filter=Frame/Neutral/), as in the parts benchmark.
#include "BenchmarkStand.h"

#include "korvan2utils/application/Application.h"
#include "korvan2utils/probes/ProbeValue.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace DemoBench;

namespace
{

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
    Managed<Graphics::Device::Factory> factory;
    Application* app = StartApplication(factory);
    {
        FrameStand frame(app);
        Probe("ClearColor.w", 1);
        Probe("Typewriter.Camera.Position.z", -400);
        Probe("Typewriter.Camera.Fov", 60);
        if (extra == GlowAndLines)
            SetWholeChain();
        if (extra == TypedPage)
        {
            Probe("Typewriter.String", 9);
            Probe("Typewriter.Time", 12);
        }
        double time = 1.0;
        const double cpuStart = ProcessSeconds();
        for (auto _ : bench)
        {
            frame.Render(time);
            app->GetGraphicsDevice()->Present();
            glFinish();
            time += 1.0 / 60;
        }
        Report(bench, cpuStart);
        frame.Unlock();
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
