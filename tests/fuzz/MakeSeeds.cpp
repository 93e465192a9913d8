// Writes small seed inputs for the WAV, Ogg, zip, sync data, timeline and COLLADA fuzz targets into the
// folder given on the command line (its subfolders wav/, ogg/, zip/, syncdata/, timeline/ and collada/).
#include "../korvan2utils/importers/ColladaDocuments.h"
#include "../korvan2utils/loaders/AudioFixtures.h"
#include "../korvan2utils/resources/ZipFixture.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "tools/syncdata/Timeline.h"

#include <filesystem>
#include <iostream>

using namespace KorvanTest;

namespace
{

void Save(const std::filesystem::path& path, const Bytes& bytes)
{
    WriteFile(path.string(), std::string(bytes.begin(), bytes.end()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: fuzz_seeds FOLDER\n";
        return 1;
    }
    std::filesystem::path root = argv[1];
    for (const char* folder : {"wav", "ogg", "zip", "syncdata", "timeline", "collada"})
        std::filesystem::create_directories(root / folder);

    WavFormat mono8;
    mono8.channels = 1;
    mono8.bitsPerSample = 8;
    WavFormat extensible;
    extensible.formatExtraBytes = 24;
    Save(root / "wav/stereo16.wav", WriteWav(WavFormat(), {Chunk("data", Bytes(64, 3))}));
    Save(root / "wav/mono8.wav",
         WriteWav(mono8, {Chunk("LIST", Bytes(9, 1)), Chunk("data", Bytes(33, 200))}));
    Save(root / "wav/extensible.wav", WriteWav(extensible, {Chunk("data", Bytes(16, 9))}));

    Save(root / "ogg/mono.ogg", EncodeOgg(1, 8000, 3000));
    Save(root / "ogg/stereo.ogg", EncodeOgg(2, 22050, 2500));
    Bytes chained = EncodeOgg(2, 11025, 1500, 1);
    Bytes link = EncodeOgg(1, 11025, 1200, 2);
    chained.insert(chained.end(), link.begin(), link.end());
    Save(root / "ogg/chained.ogg", chained);

    ScratchFolder scratch("seeds");
    std::string text(300, 'k');
    WriteFile((root / "zip/mixed.zip").string(),
              WriteZip(scratch.File("mixed.zip"), {{"a.txt", text, true},
                                                   {"dir/c.bin", "binary\x01\x02", false},
                                                   {"stored.bin", std::string(100, 's'), false},
                                                   {"empty", "", false}}));
    WriteFile((root / "zip/one.zip").string(), WriteZip(scratch.File("one.zip"), {{"B.TXT", "bee", true}}));

    // A timeline with every statement, and the sync data it makes with one block removed and one renamed.
    const std::string timeline = "group .Camera .Camera.Position.x .Camera.Fov\n"
                                 "group .Slime .Slime.Time\n"
                                 "block .Camera 0 8:0:0:0 Intro\n"
                                 "key .Camera.Fov 0 linear 60\n"
                                 "key .Camera.Fov 2:0:0:0 cosine 60 90\n"
                                 "key .Camera.Position.x 1:0:0:0 hold -3.5\n"
                                 "block .Slime 64 128\n"
                                 "key .Slime.Time 0 linear 0\n"
                                 "block .Camera 4:0:0:0 2:0:0:0\n";
    WriteFile((root / "timeline/show.txt").string(), timeline);
    Korvan::Utils::ProbeProxy probes;
    probes.SetGlobal();
    Korvan::Utils::Studio::SyncData data;
    SyncTool::ParseTimeline(timeline, &data);
    WriteFile((root / "syncdata/show.bin").string(), SyncTool::WriteChecked(&data));
    data.RemoveBlock(1);
    WriteFile((root / "syncdata/removed.bin").string(), SyncTool::WriteChecked(&data));
    Korvan::Utils::Studio::SyncData empty;
    WriteFile((root / "syncdata/empty.bin").string(), SyncTool::WriteChecked(&empty));

    for (const auto& document : ImporterTesting::SeedDocuments())
        WriteFile((root / "collada" / document.first).string(), document.second);
    return 0;
}
