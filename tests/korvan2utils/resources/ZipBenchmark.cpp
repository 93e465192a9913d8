// Reading every entry of a zip archive of a few megabytes: through the zip file system, and with
// "unzip -p" of the same archive run as a process, in one run; once as minizip writes the archive and once
// as Info-ZIP's zip writes it with zip64 records.
#include "korvan2utils/resources/ZipFileSystem.h"

#include "ResourceTestSupport.h"
#include "ZipFixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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
        std::filesystem::create_directories(scratch.path / "members" / "scenes");
        std::filesystem::create_directories(scratch.path / "members" / "textures");
        for (const ZipEntry& entry : entries)
            KorvanTest::WriteFile(scratch.File("members/" + entry.name), entry.content);
        zip64Path = scratch.File("bench64.zip");
        std::string command = "cd '" + scratch.File("members") + "' && zip -q -X -fz -r '" + zip64Path + "' .";
        if (std::system(command.c_str()) != 0)
            zip64Path.clear();
    }

    ScratchFolder scratch;
    std::string path;
    std::string zip64Path; // empty when zip failed
    std::vector<std::string> names;
    size_t bytes = 0;
};

Archive& TheArchive()
{
    static Archive archive;
    return archive;
}

const std::string& PathOf(benchmark::State& state)
{
    return state.range(0) ? TheArchive().zip64Path : TheArchive().path;
}

void ZipFileSystemReadsEveryEntry(benchmark::State& state)
{
    Archive& archive = TheArchive();
    const std::string& path = PathOf(state);
    if (path.empty())
        state.SkipWithError("zip could not write the zip64 archive");
    std::vector<char> block(65536);
    for (auto _ : state)
    {
        ZipFileSystem* zip = ZipFileSystem::Create(path.c_str());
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
    std::string command = "unzip -p '" + PathOf(state) + "'";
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

// Argument 0: the archive minizip writes; 1: Info-ZIP's archive with zip64 records.
BENCHMARK(ZipFileSystemReadsEveryEntry)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UnzipProcessReadsEveryEntry)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
