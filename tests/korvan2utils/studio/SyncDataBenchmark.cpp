// The sync data file's two costs that grow with the data: reading one long pattern (its keys come in
// ascending time, each set into the pattern as it arrives) and writing a model of many blocks into memory,
// as Save Project does before the file goes to disk. Each round does the same work at two sizes, the
// smaller one as many times as makes the larger; the counters are the processor time per key or per block
// at each size and their ratio, the larger size's over the smaller's, which stays near 1 where the cost
// grows in step with the work.
#include "korvan/core/Buffer.h"
#include "korvan/core/Managed.h"
#include "korvan/io/BufferStream.h"
#include "korvan/io/MemoryStream.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/studio/SyncData.h"
#include "korvan2utils/studio/SyncDataFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

namespace
{

using namespace Korvan;
using namespace Korvan::Utils;
using namespace Korvan::Utils::Studio;

std::string Written(SyncData& data)
{
    IO::MemoryStream stream;
    SyncDataFile::Write(&data, &stream);
    return std::string(stream.GetData(), stream.GetLength());
}

// A model of one group of tracks, each linked to a probe of its own, and blocks side by side whose
// patterns each hold the given number of keys, a key every 4 qticks in the three modes by turn.
void FillModel(SyncData& data, int tracks, int blocks, int keys)
{
    ProbeProxy* probes = ProbeProxy::GetGlobal();
    TrackGroup* group = data.GetGroup(data.AddGroup(".Bench"));
    for (int t = 0; t < tracks; ++t)
    {
        const String name = String(".Bench.Track") + String(t);
        int track = data.AddTrack(name);
        group->tracks.Add(data.GetTrack(track));
        data.LinkProbe(track, probes->GetProbe(name));
    }
    for (int b = 0; b < blocks; ++b)
    {
        Block* block = data.GetBlock(data.CreateBlock(b * keys * 4, keys * 4, group));
        for (int t = 0; t < tracks; ++t)
            for (int k = 0; k < keys; ++k)
            {
                const float value = float(b + t + k);
                block->patterns[t]->SetKey(Key{k % 3, value, value, k * 4});
            }
    }
}

// The bytes of a file whose one block holds one pattern of the given number of keys.
std::string OnePatternFile(int keys)
{
    SyncData data;
    FillModel(data, 1, 1, keys);
    return Written(data);
}

class FileBytes
{
public:
    explicit FileBytes(const std::string& bytes) : buffer(new Buffer(static_cast<int>(bytes.size())))
    {
        std::memcpy(buffer->GetData(), bytes.data(), bytes.size());
    }
    // The whole load: the file read into a new model, which then goes.
    void Load()
    {
        Managed<BufferStream> stream(new BufferStream(buffer.Get()));
        SyncData data;
        SyncDataFile::Read(&data, stream.Get());
        benchmark::DoNotOptimize(data.GetBlock(0));
    }

private:
    Managed<Buffer> buffer;
};

void Save(SyncData& data)
{
    IO::MemoryStream stream;
    SyncDataFile::Write(&data, &stream);
    benchmark::DoNotOptimize(stream.GetData());
}

// Processor time of the call, in seconds.
template <class F> double CpuSeconds(F&& call)
{
    const std::clock_t start = std::clock();
    call();
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// The rounds of a benchmark of range(0) and range(1) units: each calls small range(1) / range(0) times and
// large once; the counters give the time per unit of each, scaled, and their ratio.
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

// One pattern of range(0) keys loaded range(1) / range(0) times, and one of range(1) keys once.
void LoadPattern(benchmark::State& state)
{
    ProbeProxy probes;
    probes.SetGlobal();
    FileBytes small(OnePatternFile(static_cast<int>(state.range(0))));
    FileBytes large(OnePatternFile(static_cast<int>(state.range(1))));
    TimeBothSizes(
        state, "NsPerKey", 1e9, [&] { small.Load(); }, [&] { large.Load(); });
}

// Models of four tracks and range(0) and range(1) blocks of 25 keys a pattern (1.6 KB of file a block),
// the smaller written range(1) / range(0) times, the larger once.
void SaveBlocks(benchmark::State& state)
{
    ProbeProxy probes;
    probes.SetGlobal();
    SyncData small, large;
    FillModel(small, 4, static_cast<int>(state.range(0)), 25);
    FillModel(large, 4, static_cast<int>(state.range(1)), 25);
    TimeBothSizes(
        state, "UsPerBlock", 1e6, [&] { Save(small); }, [&] { Save(large); });
    state.counters["LargeFileBytes"] = static_cast<double>(Written(large).size());
}

BENCHMARK(LoadPattern)
    ->Args({1000, 100000})
    ->Args({1000, 10000})
    ->Args({10000, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(SaveBlocks)->Args({200, 2000})->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
