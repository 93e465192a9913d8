// Benchmarks of a cost that must grow in step with the input: the same work at a small and a large size
// each round, the small one as many times as makes the large, so that the ratio of their times per unit
// stays near 1 where the cost is linear and grows with the size where it is not.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace KorvanTest
{

// Processor time of the call, in seconds.
template <class F> double CpuSeconds(F&& call)
{
    const std::clock_t start = std::clock();
    call();
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// The rounds of a benchmark of range(0) and range(1) units: each calls small range(1) / range(0) times and
// large once. The counters Small<unit> and Large<unit> are the processor time per unit of each, times scale
// (1e6 for microseconds), and Ratio the large one's over the small one's.
template <class Small, class Large>
void TimeBothSizes(benchmark::State& state, const char* unit, double scale, Small&& small, Large&& large)
{
    const int64_t smallUnits = state.range(0);
    const int64_t largeUnits = state.range(1);
    const int64_t repeats = largeUnits / smallUnits;
    double smallTime = 0.0, largeTime = 0.0;
    for (auto _ : state)
    {
        smallTime += CpuSeconds(
            [&]
            {
                for (int64_t i = 0; i < repeats; ++i)
                    small();
            });
        largeTime += CpuSeconds(large);
    }
    const double rounds = static_cast<double>(state.iterations());
    const double smallPerUnit = smallTime / rounds / static_cast<double>(smallUnits * repeats);
    const double largePerUnit = largeTime / rounds / static_cast<double>(largeUnits);
    state.counters[std::string("Small") + unit] = smallPerUnit * scale;
    state.counters[std::string("Large") + unit] = largePerUnit * scale;
    state.counters["Ratio"] = largePerUnit / smallPerUnit;
}

} // namespace KorvanTest
