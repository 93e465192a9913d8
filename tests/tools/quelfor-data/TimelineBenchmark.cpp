// The timeline tool's work on shows that grow, each shape at 1,000 and 10,000 bars: a straight shot over the
// whole show, a pulse on every beat, punches of the view on every beat of one shot, a hold on every bar of
// one probe, holds on one probe that each start a bar before the one before (at 10,000 and 100,000 holds),
// and sections of one bar each with a shot and a flash on each border. A run is what the tool
// does between reading its files and saving the timeline: the table of sections read, and the part key and
// the staging written. Each round does the same work at both sizes, the smaller one as many times as makes
// the larger; the counters are the processor time per bar at each size and their ratio, the larger size's
// over the smaller's, which stays near 1 where the cost grows in step with the show.
#include "tests/TwoSizes.h"
#include "tools/quelfor-score/Sections.h"
#include "tools/quelfor-score/Staging.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

struct Show
{
    std::string sections, staging;
};

std::string OneSection(int bars)
{
    return "0 " + std::to_string(bars) + " 1 intro\n";
}

Show StraightShot(int bars)
{
    return {OneSection(bars),
            "camera C\nshot 0 " + std::to_string(bars) + " from 0 0 0 to 100 50 10 look 200 0 5 fov 60\n"};
}

Show PulseEveryBeat(int bars)
{
    return {OneSection(bars), "probes P P.a\npulse P.a 0 " + std::to_string(bars) + " 0:1 0.5 0:0:8\n"};
}

Show PunchesInOneShot(int bars)
{
    return {OneSection(bars), "camera C\nshot 0 " + std::to_string(bars) +
                                  " from 0 0 0 to 100 50 10 look 200 0 5 fov 60 punch 3 0:1\n"};
}

Show HoldsOnOneProbe(int bars)
{
    Show show{OneSection(bars), "probes P P.a\n"};
    for (int bar = 0; bar < bars; ++bar)
        show.staging += "hold P.a " + std::to_string(bar) + " " + std::to_string(bar + 1) + " 0.5\n";
    return show;
}

// Holds that each start a bar before the one before and end at the show's end: each one's stretch covers
// every hold's start so far.
Show HoldsOfFallingStarts(int bars)
{
    Show show{OneSection(bars), "probes P P.a\n"};
    for (int i = 0; i < bars; ++i)
        show.staging += "hold P.a " + std::to_string(bars - 1 - i) + " " + std::to_string(bars) + " 1\n";
    return show;
}

Show OneBarSections(int bars)
{
    Show show{"", "camera C\n"};
    for (int bar = 0; bar < bars; ++bar)
    {
        const std::string from = std::to_string(bar), to = std::to_string(bar + 1);
        show.sections += from + " 1 " + std::to_string(bar % 7 + 1) + " intro\n";
        show.staging += "shot " + from + " " + to + " from 0 0 0 to 10 5 1 look 20 0 5 fov 60\n";
    }
    show.staging += "probes P P.a\nflash P.a borders 0.5 0:0:4\n";
    return show;
}

void Run(const Show& show)
{
    const std::vector<QuelforScore::Section> sections = QuelforScore::ParseSections(show.sections);
    benchmark::DoNotOptimize(QuelforScore::PartTimeline(sections).size());
    benchmark::DoNotOptimize(QuelforScore::StagingTimeline(sections, show.staging).size());
}

// Shows of range(0) and range(1) bars, the smaller run range(1) / range(0) times a round, the larger once;
// the counters are in microseconds.
template <class Make> void TimeBothSizes(benchmark::State& state, Make&& make)
{
    const Show small = make(static_cast<int>(state.range(0)));
    const Show large = make(static_cast<int>(state.range(1)));
    KorvanTest::TimeBothSizes(
        state, "UsPerBar", 1e6, [&] { Run(small); }, [&] { Run(large); });
}

void AStraightShot(benchmark::State& state)
{
    TimeBothSizes(state, StraightShot);
}

void APulseEveryBeat(benchmark::State& state)
{
    TimeBothSizes(state, PulseEveryBeat);
}

void PunchesInAShot(benchmark::State& state)
{
    TimeBothSizes(state, PunchesInOneShot);
}

void HoldsOnAProbe(benchmark::State& state)
{
    TimeBothSizes(state, HoldsOnOneProbe);
}

void HoldsWhoseStartsFall(benchmark::State& state)
{
    TimeBothSizes(state, HoldsOfFallingStarts);
}

void SectionsOfABar(benchmark::State& state)
{
    TimeBothSizes(state, OneBarSections);
}

// Each grew with the square of its bars: leaving out the knots on a straight line tested every knot of
// the line again for each knot after it, a sum of curves went over the whole sum for each pulse, punch or
// hold added to it, and a time's section was looked for from the first section on. A sum of holds still
// added each one to every knot of the sum it covered, which the holds of falling starts all are.
BENCHMARK(AStraightShot)->Args({1000, 10000})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(APulseEveryBeat)->Args({1000, 10000})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PunchesInAShot)->Args({1000, 10000})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HoldsOnAProbe)->Args({1000, 10000})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HoldsWhoseStartsFall)->Args({10000, 100000})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SectionsOfABar)->Args({1000, 10000})->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
