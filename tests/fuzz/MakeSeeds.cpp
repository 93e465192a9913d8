// Writes small seed inputs for the WAV, Ogg and zip fuzz targets into the folder given on the command line
// (its subfolders wav/, ogg/ and zip/).
#include "../korvan2utils/loaders/AudioFixtures.h"
#include "../korvan2utils/resources/ZipFixture.h"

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
    for (const char* folder : {"wav", "ogg", "zip"})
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
    return 0;
}
