// Two paths of one benchmark timed in turns within the same run, so that their ratio does not depend on
// how busy the machine was in another run; reported as counters.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

class PairedTiming
{
public:
    template <class F> void First(F&& f) { first += Time(f); }
    template <class F> void Second(F&& f) { second += Time(f); }

    // The mean time of each path in microseconds, and the first's time over the second's.
    void Report(benchmark::State& run, const char* firstName, const char* secondName, const char* ratioName)
    {
        const double n = run.iterations() > 0 ? static_cast<double>(run.iterations()) : 1.0;
        run.counters[firstName] = first / n * 1e6;
        run.counters[secondName] = second / n * 1e6;
        run.counters[ratioName] = second > 0 ? first / second : 0;
    }

private:
    template <class F> static double Time(F& f)
    {
        const auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    double first = 0, second = 0;
};
