// What a pair save costs among many other files of its folder, against one beside the pair alone: the
// studio's project folder holds whatever its user puts there, and a save must cost the same whatever that
// is. Each round saves the pair over itself in both folders; the counters are the wall time of a save in
// each, in milliseconds, and Ratio the crowded one's over the lone one's, which stays near 1 where the save
// asks nothing of the other files.
#include "korvan/io/SaveNativeFiles.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace
{

namespace fs = std::filesystem;

// A folder of its own for the run, made by mkdtemp and removed afterwards.
class BenchFolder
{
public:
    BenchFolder()
    {
        std::string made = (fs::temp_directory_path() / "korvan-SaveBenchmark-XXXXXX").string();
        if (!mkdtemp(&made[0]))
            throw std::runtime_error("no folder for the benchmark");
        path = made;
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// The studio's pair, saved into the folder.
class Pair
{
public:
    explicit Pair(const fs::path& folder)
        : layout((folder / "gui_layout.xml").string()), sync((folder / "syncdata.bin").string()),
          layoutBytes(3000, 'l'), syncBytes(30000, 's')
    {
        files[0] = {layout.c_str(), layoutBytes.data(), (int)layoutBytes.size()};
        files[1] = {sync.c_str(), syncBytes.data(), (int)syncBytes.size()};
    }
    // The wall time of one save, in seconds.
    double Save() const
    {
        const auto start = std::chrono::steady_clock::now();
        Korvan::IO::SaveNativeFiles(files, 2);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    const std::string layout, sync, layoutBytes, syncBytes;
    Korvan::IO::FileContents files[2];
};

// range(0): the other files in the crowded folder.
void PairSaveAmongOtherFiles(benchmark::State& state)
{
    BenchFolder folder;
    const fs::path alone = folder.path / "alone", crowded = folder.path / "crowded";
    fs::create_directories(alone);
    fs::create_directories(crowded);
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "take%05lld.wav", (long long)i);
        std::ofstream(crowded / name) << "x";
    }
    const Pair lone(alone), among(crowded);
    // Both pairs stand before the rounds, so that each round replaces them.
    lone.Save();
    among.Save();
    double loneTime = 0.0, amongTime = 0.0;
    for (auto _ : state)
    {
        loneTime += lone.Save();
        amongTime += among.Save();
    }
    const double rounds = static_cast<double>(state.iterations());
    state.counters["AloneMs"] = loneTime / rounds * 1e3;
    state.counters["AmongMs"] = amongTime / rounds * 1e3;
    state.counters["Ratio"] = amongTime / loneTime;
}

} // namespace

BENCHMARK(PairSaveAmongOtherFiles)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
