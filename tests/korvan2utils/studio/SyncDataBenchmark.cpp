// The sync data file's costs that grow with the data, each at two sizes. Reading: one long pattern whose
// keys come in ascending time, one whose keys come in descending time, and many tracks each linked to a
// probe of its own under one parent (into a probe table of its own, as at the demo's start). Writing into
// memory, as Save Project does before the file goes to disk: many blocks, one group of many tracks, many
// tracks each linked to a probe of its own, and many groups each placed by a block of its own. Each round
// does the same work at both sizes, the smaller one as many times as makes the larger; the counters are the
// processor time per unit at each size and their ratio, the larger size's over the smaller's, which stays
// near 1 where the cost grows in step with the work.
#include "korvan/core/Buffer.h"
#include "korvan/core/Managed.h"
#include "korvan/io/BufferStream.h"
#include "korvan/io/MemoryStream.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/studio/SyncData.h"
#include "korvan2utils/studio/SyncDataFile.h"
#include "tests/TwoSizes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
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

// Little-endian bytes as the file has them, for files the writer would not make: keys out of order, or
// links into a probe table that the benchmark makes afresh for each load.
class Bytes
{
public:
    Bytes& Int(int32_t v) { return Raw(&v, 4); }
    Bytes& Float(float v) { return Raw(&v, 4); }
    Bytes& Text(const std::string& s)
    {
        Int(static_cast<int32_t>(s.size()));
        text += s;
        return *this;
    }
    Bytes& Raw(const void* data, size_t n)
    {
        text.append(static_cast<const char*>(data), n);
        return *this;
    }
    std::string text;
};

// One block of one track whose pattern has the given number of keys, a key every 4 qticks in the three
// modes by turn, the latest first.
std::string DescendingFile(int keys)
{
    Bytes bytes;
    bytes.Int(1).Text(".Bench.Track0").Int(1).Text(".Bench").Int(1).Int(0);
    bytes.Int(1).Int(0).Int(keys * 4).Int(0).Int(1).Int(keys);
    for (int k = keys - 1; k >= 0; --k)
        bytes.Int(k % 3).Float(float(k)).Float(float(k)).Int(k * 4);
    bytes.Int(0);
    return bytes.text;
}

std::string OwnProbeName(int track)
{
    return ".Links.Track" + std::to_string(track);
}

// The given number of tracks, each linked to a probe of its own named as the track, all under ".Links".
std::string OwnProbesFile(int tracks)
{
    Bytes bytes;
    bytes.Int(tracks);
    for (int t = 0; t < tracks; ++t)
        bytes.Text(OwnProbeName(t));
    bytes.Int(0).Int(0).Int(tracks);
    for (int t = 0; t < tracks; ++t)
        bytes.Int(t).Int(1).Text(OwnProbeName(t));
    return bytes.text;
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

using KorvanTest::TimeBothSizes;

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

// Models of four tracks and range(0) and range(1) blocks of range(2) keys a pattern (1.6 KB of file a
// block of 25 keys), the smaller written range(1) / range(0) times, the larger once.
void SaveBlocks(benchmark::State& state)
{
    ProbeProxy probes;
    probes.SetGlobal();
    SyncData small, large;
    FillModel(small, 4, static_cast<int>(state.range(0)), static_cast<int>(state.range(2)));
    FillModel(large, 4, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    TimeBothSizes(
        state, "UsPerBlock", 1e6, [&] { Save(small); }, [&] { Save(large); });
    state.counters["LargeFileBytes"] = static_cast<double>(Written(large).size());
}

// One pattern of range(0) keys in descending time loaded range(1) / range(0) times, and one of range(1)
// keys once.
void LoadDescendingKeys(benchmark::State& state)
{
    ProbeProxy probes;
    probes.SetGlobal();
    FileBytes small(DescendingFile(static_cast<int>(state.range(0))));
    FileBytes large(DescendingFile(static_cast<int>(state.range(1))));
    TimeBothSizes(
        state, "NsPerKey", 1e9, [&] { small.Load(); }, [&] { large.Load(); });
}

// Files of range(0) and range(1) tracks, each linked to a probe of its own under one parent, each load into
// a probe table of its own, which makes every probe the file names.
void LoadOwnProbes(benchmark::State& state)
{
    FileBytes small(OwnProbesFile(static_cast<int>(state.range(0))));
    FileBytes large(OwnProbesFile(static_cast<int>(state.range(1))));
    auto load = [](FileBytes& file)
    {
        ProbeProxy probes;
        probes.SetGlobal();
        file.Load();
    };
    TimeBothSizes(
        state, "NsPerLink", 1e9, [&] { load(small); }, [&] { load(large); });
}

// One group of range(0) tracks, and one of range(1) tracks; no blocks and no links.
void SaveGroup(benchmark::State& state)
{
    ProbeProxy probes;
    probes.SetGlobal();
    SyncData small, large;
    for (SyncData* data : {&small, &large})
    {
        const int tracks = static_cast<int>(state.range(data == &small ? 0 : 1));
        TrackGroup* group = data->GetGroup(data->AddGroup(".Bench"));
        for (int t = 0; t < tracks; ++t)
            group->tracks.Add(data->GetTrack(data->AddTrack(String(".Bench.Track") + String(t))));
    }
    TimeBothSizes(
        state, "NsPerTrack", 1e9, [&] { Save(small); }, [&] { Save(large); });
}

// Range(0) and range(1) tracks, each linked to a probe of its own under one parent; no groups.
void SaveOwnProbes(benchmark::State& state)
{
    ProbeProxy probes;
    probes.SetGlobal();
    SyncData small, large;
    for (SyncData* data : {&small, &large})
    {
        const int tracks = static_cast<int>(state.range(data == &small ? 0 : 1));
        for (int t = 0; t < tracks; ++t)
        {
            const String name = OwnProbeName(t).c_str();
            data->LinkProbe(data->AddTrack(name), probes.GetProbe(name));
        }
    }
    TimeBothSizes(
        state, "NsPerLink", 1e9, [&] { Save(small); }, [&] { Save(large); });
}

// Range(0) and range(1) groups of one track each, each placed by one block of its own.
void SaveOwnGroups(benchmark::State& state)
{
    ProbeProxy probes;
    probes.SetGlobal();
    SyncData small, large;
    for (SyncData* data : {&small, &large})
    {
        const int groups = static_cast<int>(state.range(data == &small ? 0 : 1));
        for (int g = 0; g < groups; ++g)
        {
            const String name = String(".Bench") + String(g);
            TrackGroup* group = data->GetGroup(data->AddGroup(name));
            group->tracks.Add(data->GetTrack(data->AddTrack(name + String(".x"))));
            data->CreateBlock(g * 4, 4, group);
        }
    }
    TimeBothSizes(
        state, "NsPerGroup", 1e9, [&] { Save(small); }, [&] { Save(large); });
}

BENCHMARK(LoadPattern)
    ->Args({1000, 100000})
    ->Args({1000, 10000})
    ->Args({10000, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(SaveBlocks)->Args({200, 2000, 25})->Unit(benchmark::kMillisecond)->Iterations(10);

// The shapes that grew with the square of their size, at 10,000 and 100,000, and many blocks of few keys
// at the same sizes.
BENCHMARK(SaveBlocks)->Args({10000, 100000, 1})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(LoadDescendingKeys)->Args({10000, 100000})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(LoadOwnProbes)->Args({10000, 100000})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SaveGroup)->Args({10000, 100000})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SaveOwnProbes)->Args({10000, 100000})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SaveOwnGroups)->Args({10000, 100000})->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
