// Reading every entry of a zip archive of a few megabytes: through the zip file system, and with
// "unzip -p" of the same archive run as a process, in one run.
#include "korvan2utils/resources/ZipFileSystem.h"

#include "ResourceTestSupport.h"
#include "ZipFixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace KorvanTest;
using Korvan::Utils::Loaders::ZipFileSystem;

namespace
{

// Half text that deflates, half noise stored deflated as images and music are: 4 MiB in 48 entries.
struct Archive
{
    Archive() : scratch("zipbench")
    {
        std::vector<ZipEntry> entries;
        for (int i = 0; i < 24; ++i)
        {
            std::string text = SampleText(1800, i);
            text.resize(87381, '.');
            entries.push_back({"scenes/scene" + std::to_string(i) + ".wynml", text, true});
            entries.push_back(
                {"textures/noise" + std::to_string(i) + ".png", NoiseBytes(87381, i + 100), true});
        }
        for (const ZipEntry& entry : entries)
        {
            names.push_back(entry.name);
            bytes += entry.content.size();
        }
        path = scratch.File("bench.vxq");
        WriteZip(path, entries);
    }

    ScratchFolder scratch;
    std::string path;
    std::vector<std::string> names;
    size_t bytes = 0;
};

Archive& TheArchive()
{
    static Archive archive;
    return archive;
}

void ZipFileSystemReadsEveryEntry(benchmark::State& state)
{
    Archive& archive = TheArchive();
    std::vector<char> block(65536);
    for (auto _ : state)
    {
        ZipFileSystem* zip = ZipFileSystem::Create(archive.path.c_str());
        size_t total = 0;
        for (const std::string& name : archive.names)
        {
            IO::Stream* stream = zip->OpenFile(name.c_str(), IO::FileModeRead);
            int got;
            while ((got = stream->Read(block.data(), 1, static_cast<int>(block.size()))) > 0)
                total += got;
            stream->Release();
        }
        zip->Release();
        if (total != archive.bytes)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * archive.bytes));
}

void UnzipProcessReadsEveryEntry(benchmark::State& state)
{
    Archive& archive = TheArchive();
    std::string command = "unzip -p '" + archive.path + "'";
    std::vector<char> block(65536);
    for (auto _ : state)
    {
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
        {
            state.SkipWithError("cannot run unzip");
            break;
        }
        size_t total = 0, got;
        while ((got = std::fread(block.data(), 1, block.size(), pipe)) > 0)
            total += got;
        pclose(pipe);
        if (total != archive.bytes)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * archive.bytes));
}

BENCHMARK(ZipFileSystemReadsEveryEntry)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UnzipProcessReadsEveryEntry)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
