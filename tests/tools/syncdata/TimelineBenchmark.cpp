// The syncdata tool's work on timelines that grow, each at two sizes: many groups of one track, each
// placed by a block and keyed once; one group of many tracks, each keyed once; one track keyed many times
// in falling time. A run is what the tool does between reading the timeline and saving the file: the
// timeline parsed into a sync data with a probe table of its own, written and read back. Each round does the
// same work at both sizes, the smaller one as many times as makes the larger; the counters are the
// processor time per unit at each size and their ratio, the larger size's over the smaller's, which stays
// near 1 where the cost grows in step with the timeline.
#include "korvan2utils/probes/ProbeProxy.h"
#include "tests/TwoSizes.h"
#include "tools/syncdata/Timeline.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

using namespace Korvan;
using namespace Korvan::Utils;

std::string ManyGroups(int groups)
{
    std::string text;
    for (int g = 0; g < groups; ++g)
    {
        const std::string n = std::to_string(g);
        text += "group .G" + n + " .G" + n + ".x\nblock .G" + n + " " + std::to_string(g * 64) +
                " 64\nkey .G" + n + ".x 0 linear 1\n";
    }
    return text;
}

std::string ManyTracks(int tracks)
{
    std::string text = "group .G";
    for (int t = 0; t < tracks; ++t)
        text += " .G.t" + std::to_string(t);
    text += "\nblock .G 0 64\n";
    for (int t = 0; t < tracks; ++t)
        text += "key .G.t" + std::to_string(t) + " 0 hold 1\n";
    return text;
}

std::string FallingKeys(int keys)
{
    std::string text = "group .G .G.x\nblock .G 0 1000000000\n";
    for (int k = keys; k > 0; --k)
        text += "key .G.x " + std::to_string(k * 4) + " linear " + std::to_string(k % 100) + "\n";
    return text;
}

void Run(const std::string& timeline)
{
    ProbeProxy probes;
    probes.SetGlobal();
    Studio::SyncData data;
    SyncTool::ParseTimeline(timeline, &data);
    benchmark::DoNotOptimize(SyncTool::WriteChecked(&data).size());
}

// Timelines of range(0) and range(1) units, the smaller run range(1) / range(0) times a round, the larger
// once; the counters are in microseconds.
template <class Make> void TimeBothSizes(benchmark::State& state, const char* unit, Make&& make)
{
    const std::string small = make(static_cast<int>(state.range(0)));
    const std::string large = make(static_cast<int>(state.range(1)));
    KorvanTest::TimeBothSizes(
        state, unit, 1e6, [&] { Run(small); }, [&] { Run(large); });
}

void GroupsOfOneTrack(benchmark::State& state)
{
    TimeBothSizes(state, "UsPerGroup", ManyGroups);
}

void TracksOfOneGroup(benchmark::State& state)
{
    TimeBothSizes(state, "UsPerTrack", ManyTracks);
}

void KeysInFallingTime(benchmark::State& state)
{
    TimeBothSizes(state, "UsPerKey", FallingKeys);
}

// Each grew with the square of its size: a group or block line looked through every group, a group line
// compared each track with every one before it, a key looked through its group's tracks, and a key earlier
// than the others moved every later one.
BENCHMARK(GroupsOfOneTrack)->Args({10000, 100000})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TracksOfOneGroup)->Args({10000, 100000})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(KeysInFallingTime)->Args({10000, 100000})->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
