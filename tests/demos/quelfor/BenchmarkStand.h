// What the demo's benchmarks share: the show's sections as demos/quelfor/sync/sections.txt lists them, the
// frame rate and the process's CPU time per frame, the application every run makes for itself (800 x 600 on
// the headless device over the built archive), the show's frame around a part as the playback loop draws
// it, and the post-processing's whole chain. The sections and the counters stand here alone, for the show's
// benchmark that runs the program as a process; the rest is in BenchmarkStand.cpp.
#pragma once

#include "korvan/core/HashMap.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/Program.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/resources/Resource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class Part;
class Postproc;
class Typewriter;

namespace Korvan::Utils
{
class Application;
class GeoStream;
} // namespace Korvan::Utils

namespace DemoBench
{

// The show's length in seconds and a bar at 140 beats a minute.
const double ShowLength = 230.0;
const double Bar = 4 * 60.0 / 140.0;

// A section of the show: its first and last second (at most the show's end) and the key of its part.
struct Section
{
    double from, to;
    int key;
};

inline std::vector<Section> ReadSections()
{
    std::vector<Section> sections;
    std::ifstream file(QUELFOR_SECTIONS);
    std::string line;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int first = 0, bars = 0, key = 0;
        if (fields >> first >> bars >> key)
            sections.push_back({first * Bar, std::min((first + bars) * Bar, ShowLength), key});
    }
    return sections;
}

// The CPU time of the whole process in seconds, the device's rasteriser threads included: less swayed by
// the machine's load than the real time.
inline double ProcessSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The frame rate and the process's CPU milliseconds per frame of a run begun at the given CPU time.
inline void Report(benchmark::State& bench, double cpuStart)
{
    const double frames = static_cast<double>(bench.iterations());
    bench.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    bench.counters["cpu_ms"] = frames > 0 ? (ProcessSeconds() - cpuStart) * 1000.0 / frames : 0.0;
}

// The application a run makes for itself: 800 x 600 on the headless device over the built archive, drawn
// with the factory, which must outlive it.
Korvan::Utils::Application* StartApplication(Korvan::Managed<Korvan::Graphics::Device::Factory>& factory);

// The post-processing's whole chain on: desaturation, distortion, glow and lines.
void SetWholeChain();

// The show's frame around the parts of the table, as the playback loop draws it: the part into the show's
// framebuffer (with mipmaps; the picture of the application's resolution fitted to 4:3), the
// post-processing, the typewriter and the framebuffer drawn on the back buffer. The framebuffer is locked
// until Unlock.
struct FrameStand
{
    explicit FrameStand(Korvan::Utils::Application* app);
    ~FrameStand();

    // The frame at the studio time, not presented.
    void Render(double time);
    void Unlock() { framebuffer.Unlock(); }

    Korvan::Utils::Application* app;
    Korvan::HashMap<int, Part*> parts;
    Korvan::Managed<Postproc> postproc;
    Korvan::Managed<Typewriter> typewriter;
    Korvan::Utils::Framebuffer framebuffer;
    Korvan::Utils::ProbeValue<int> partProbe;
    Korvan::Managed<Korvan::Utils::GeoStream> quad;
    Korvan::Utils::Resource<Korvan::Graphics::Program, Korvan::Utils::ResourceTypeProgram> program;
};

} // namespace DemoBench
