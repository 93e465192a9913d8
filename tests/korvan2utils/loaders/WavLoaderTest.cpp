// The RIFF/WAVE reader: the formats and chunk layouts it accepts, every refusal with the stream put back,
// and a clip that plays through a clip stream with the values the file holds.
#include "korvan2utils/loaders/WavLoader.h"

#include "AudioFixtures.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/audio/ClipAudioStream.h"

#include <gtest/gtest.h>

using namespace KorvanTest;
using namespace Korvan::Utils::Loaders;

namespace
{

// The bytes climb by 7 and wrap modulo 256: Samples(64, 3) gives 3, 10, 17 and so on, ending at
// 444 - 256 = 188. As 7 is odd, no value repeats within 256 bytes, so data read from a shifted
// position cannot compare equal.
Bytes Samples(int count, int seed)
{
    Bytes out;
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<unsigned char>(seed + i * 7));
    return out;
}

// The file preceded by junk, with the stream set at the file's start, as a shared stream left there.
IO::Stream* StreamAtOffset(const Bytes& file, int offset)
{
    // A reader that seeks to absolute positions lands in this 0xEE filler, or is off by the
    // offset, and fails its header checks.
    Bytes padded(offset, 0xEE);
    padded.insert(padded.end(), file.begin(), file.end());
    IO::Stream* stream = MakeStream(padded);
    stream->Seek(IO::SeekOriginBegin, offset);
    return stream;
}

TEST(WavLoader, ReadsTheDataChunkOfEveryLayout)
{
    WavFormat mono8;
    mono8.channels = 1;
    mono8.bitsPerSample = 8;
    mono8.sampleRate = 8000;
    // The defaults of WavFormat serve as the 16-bit stereo case; the table below relies on them
    // being 2 channels, 2 bytes per sample and 22050 Hz.
    WavFormat stereo16;
    WavFormat extended = stereo16;
    extended.formatExtraBytes = 2; // the 18-byte format chunk most writers produce
    WavFormat extensible = stereo16;
    extensible.formatExtraBytes = 24; // the 40-byte extensible format chunk
    WavFormat stereo16Rate = stereo16;
    stereo16Rate.sampleRate = 48000;

    Bytes data = Samples(64, 3);
    struct Case
    {
        const char* name;
        WavFormat format;
        std::vector<Bytes> chunks;
        int channels, bytesPerSample, sampleRate;
    } cases[] = {
        {"8-bit mono", mono8, {Chunk("data", data)}, 1, 1, 8000},
        {"16-bit stereo", stereo16, {Chunk("data", data)}, 2, 2, 22050},
        {"18-byte format chunk", extended, {Chunk("data", data)}, 2, 2, 22050},
        {"40-byte format chunk", extensible, {Chunk("data", data)}, 2, 2, 22050},
        {"other chunks before the data",
         stereo16Rate,
         {Chunk("LIST", Samples(26, 1)), Chunk("fact", Samples(4, 9)), Chunk("data", data)},
         2,
         2,
         48000},
        {"chunks after the data",
         stereo16,
         {Chunk("data", data), Chunk("LIST", Samples(10, 1))},
         2,
         2,
         22050},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An offset of 5 makes chunk positions count from where the stream stood, not from its
        // beginning.
        Managed<IO::Stream> stream(StreamAtOffset(WriteWav(c.format, c.chunks), 5));
        Managed<Audio::Clip> clip(WavLoader::DecodeWav(stream.Get()));
        EXPECT_EQ(c.channels, clip->GetChannelCount());
        EXPECT_EQ(c.bytesPerSample, clip->GetBytesPerSample());
        EXPECT_EQ(c.sampleRate, clip->GetSampleRate());
        // The size has to match before the comparison below, which reads data.size() bytes from
        // the clip.
        ASSERT_EQ(static_cast<int>(data.size()), clip->GetSize());
        EXPECT_EQ(0, std::memcmp(data.data(), clip->GetData(), data.size()));
    }
}

TEST(WavLoader, RefusesDamagedFilesAndPutsTheStreamBack)
{
    WavFormat good;
    WavFormat zeroAlign;
    zeroAlign.blockAlign = 0;
    WavFormat tinyRiff;
    // RIFF sizes count from byte 8, so 20 ends the file at byte 28, while the data chunk starts at
    // 36: 12 bytes of RIFF header, 8 of format chunk header and 16 of format body.
    tinyRiff.riffSize = 20; // the search never reaches the data chunk

    Bytes goodFile = WriteWav(good, {Chunk("data", Samples(16, 0))});
    Bytes notRiff = goodFile;
    notRiff[0] = 'X';
    Bytes notWave = goodFile;
    notWave[8] = 'X';
    Bytes noFormat = goodFile;
    // Byte 12 is the first letter of the format chunk's id, right after the 12-byte RIFF and WAVE
    // header.
    noFormat[12] = 'X';
    // The chunk header still announces 16 bytes, but 12 are left.
    Bytes truncated(goodFile.begin(), goodFile.end() - 4);
    Bytes hugeData = WriteWav(good, {Chunk("data", Samples(16, 0))});
    for (int i = 0; i < 4; ++i)
        hugeData[40 + i] = 0xFF; // the data chunk's size says 4 GiB
    // The LIST chunk goes first so that its size field, not the data chunk's, lies at bytes 40 to
    // 43. Little-endian 00 00 00 80 is -2147483648 as a signed 32-bit number, and a search that
    // added it would move backwards.
    Bytes backwardChunk = WriteWav(good, {Chunk("LIST", Samples(4, 0)), Chunk("data", Samples(16, 0))});
    for (int i = 0; i < 4; ++i)
        backwardChunk[40 + i] = i == 3 ? 0x80 : 0; // a negative chunk size

    // Each message names the first check that fails, so the table also fixes the order of the
    // checks. The last case keeps 30 bytes, which ends inside the format chunk's body (bytes 20 to
    // 35), and there the stream's own read error comes through.
    struct Case
    {
        const char* name;
        Bytes file;
        const char* message;
    } cases[] = {
        {"empty", {}, "Invalid WAV-File! RIFF-header not found"},
        {"not RIFF", notRiff, "Invalid WAV-File! RIFF-header not found"},
        {"not WAVE", notWave, "Invalid WAV-File! WAVE-header not found"},
        {"no format chunk", noFormat, "Invalid WAV-File! FORMAT-header not found"},
        {"block alignment 0", WriteWav(zeroAlign, {Chunk("data", Samples(16, 0))}),
         "Invalid WAV-File! Block alignment is zero"},
        {"no data chunk", WriteWav(good, {Chunk("LIST", Samples(8, 0))}),
         "Invalid WAV-File! DATA-chunk not found"},
        {"data beyond the RIFF size", WriteWav(tinyRiff, {Chunk("data", Samples(16, 0))}),
         "Invalid WAV-File! DATA-chunk not found"},
        {"negative chunk size", backwardChunk, "Invalid WAV-File! DATA-chunk not found"},
        {"data cut short", truncated, "Invalid WAV-File! DATA-chunk is incomplete"},
        {"data size beyond the file", hugeData, "Invalid WAV-File! DATA-chunk is incomplete"},
        {"header cut short", Bytes(goodFile.begin(), goodFile.begin() + 30),
         "Unable to read data from stream"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Managed<IO::Stream> stream(StreamAtOffset(c.file, 3));
        try
        {
            Managed<Audio::Clip> clip(WavLoader::DecodeWav(stream.Get()));
            // Reached when DecodeWav returns instead of throwing; the position check below still
            // runs then.
            ADD_FAILURE() << "accepted";
        }
        catch (Exception& e)
        {
            EXPECT_EQ(c.message, std::string(e.GetMessage().GetCString()));
        }
        // The position must be the 3 the stream was handed over with, however far the reader got.
        // For the empty file that is already the end of the stream.
        EXPECT_EQ(3, stream->GetPosition());
    }
}

TEST(WavLoader, SixteenBitClipPlaysItsValuesThroughAClipStream)
{
    Bytes data;
    // The mask keeps the two's complement low 16 bits: -32768 is stored as 0x8000.
    for (int value : {-32768, 16384, 0, 32767})
        PutU16(data, static_cast<unsigned>(value) & 0xFFFF);
    WavFormat mono;
    mono.channels = 1;
    Managed<IO::Stream> stream(MakeStream(WriteWav(mono, {Chunk("data", data)})));
    Managed<Audio::Clip> clip(WavLoader::DecodeWav(stream.Get()));
    Managed<Audio::ClipAudioStream> playback(clip->CreateStream());
    float out[4] = {};
    ASSERT_EQ(4, playback->ReadSamples(out, 4));
    // Samples are scaled by 1/32768, so the lowest value reaches -1 exactly, 16384 gives 0.5 and
    // the highest stays just below 1.
    EXPECT_FLOAT_EQ(-1.0f, out[0]);
    EXPECT_FLOAT_EQ(0.5f, out[1]);
    EXPECT_FLOAT_EQ(0.0f, out[2]);
    EXPECT_FLOAT_EQ(32767.0f / 32768.0f, out[3]);
}

} // namespace
