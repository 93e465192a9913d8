// The WAV loader on files sox writes at test time: every PCM width and the float format, plain and
// extensible headers, played through a clip stream and compared with sox's own decode of the same file to
// 32-bit floats; compressed formats refused with their format tag; an odd-sized chunk before the data.
#include "korvan2utils/loaders/WavLoader.h"

#include "../ToolFiles.h"
#include "AudioFixtures.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/audio/ClipAudioStream.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace KorvanTest;
using namespace Korvan::Utils::Loaders;

namespace
{

// Gives each test a folder of its own for the files sox writes. Make() runs sox and returns the
// bytes, while the file stays in the folder, so that a test can have sox decode the same file
// again through File().
class WavToolFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing sox is reported
        // once, not as a row of decode errors.
        ASSERT_TRUE(HaveTool("sox")) << "sox is missing (tools/setup.sh installs it)";
        static int serial = 0;
        // The process id keeps test processes running side by side apart, and the serial number
        // keeps the tests within one process apart.
        folder = std::filesystem::temp_directory_path() /
                 ("korvan_wavtool_" + std::to_string(getpid()) + "_" + std::to_string(++serial));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // With an error code passed in, remove_all does not throw, so a failed cleanup does not
        // fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // sox's synthesised noise and tones in the given output options; returns the file's bytes.
    std::string Make(const std::string& name, const std::string& options, const std::string& synth)
    {
        std::string path = File(name);
        int status = 0;
        // -D turns off dithering and -R makes the synthesised noise repeatable, so the files do
        // not change from run to run. -n stands for no input file; the synth part comes after the
        // output name because it is an effect.
        RunTool("sox -D -R -n " + options + " '" + path + "' " + synth + " 2>&1", &status);
        // The fatal ASSERT macros need a function returning void, so this one records the failure
        // and goes on; the callers check the size of what they get where they index into it.
        EXPECT_EQ(status, 0) << options;
        return ReadToolFile(path);
    }
    std::string File(const std::string& name) const { return (folder / name).string(); }

    std::filesystem::path folder;
};

Bytes AsBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Returns the message of the refusal and checks on the way that the stream is back at 0, where it
// started. An accepted file yields "(accepted)", which matches no expected message and shows up in
// the failure text.
std::string MessageOfDecode(const std::string& file)
{
    Managed<IO::Stream> stream(MakeStream(AsBytes(file)));
    try
    {
        Managed<Audio::Clip> clip(WavLoader::DecodeWav(stream.Get()));
    }
    catch (Exception& e)
    {
        EXPECT_EQ(stream->GetPosition(), 0);
        return e.GetMessage().GetCString();
    }
    return "(accepted)";
}

// Every sample of the clip, through a clip stream.
std::vector<float> Play(Audio::Clip* clip)
{
    Managed<Audio::ClipAudioStream> stream(clip->CreateStream());
    // The stream's length counts frames, one sample per channel, so the buffer needs length times
    // channels floats: 100 stereo frames take 200.
    std::vector<float> out(static_cast<size_t>(stream->GetLengthInSamples()) * clip->GetChannelCount());
    int frames = stream->ReadSamples(out.data(), stream->GetLengthInSamples());
    EXPECT_EQ(frames, stream->GetLengthInSamples());
    return out;
}

std::vector<float> Floats(const std::string& bytes)
{
    // Raw 32-bit floats in the machine's byte order, as sox writes them with -t f32. The bytes are
    // copied because a string's buffer need not be aligned for floats; an incomplete last value is
    // dropped by the division.
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

TEST_F(WavToolFiles, EveryPcmWidthPlaysAsSoxDecodesIt)
{
    const std::string noise = "synth 0.3 whitenoise";
    const std::string tones = "synth 0.3 sine 300 sine 1200 sine 90 sine 40 sine 700 sine 5000";
    // The bytesPerSample column is that of the decoded clip, not of the file: 24-bit files come
    // out with 4 bytes per sample.
    const struct
    {
        const char* name;
        std::string options;
        // A reference member, yet the literal "trim 0 0.1" is fine here: the temporary string made
        // from it lives as long as the array, because the braces initialise an aggregate directly.
        // Filling the table by assignment or through a constructor would leave it dangling.
        const std::string& synth;
        int channels, rate, bytesPerSample;
        unsigned formatTag;
        // sox's floats are kept to 25 bits before they are rounded to floats; for 32-bit integers the
        // reference is sox's decode to 32-bit integers, each as the float nearest to value / 2^31.
        bool integerReference = false;
    } cases[] = {
        {"8-bit unsigned mono", "-r 8000 -c 1 -b 8 -e unsigned-integer", noise, 1, 8000, 1, 0x0001},
        {"8-bit silence", "-r 11025 -c 2 -b 8 -e unsigned-integer", "trim 0 0.1", 2, 11025, 1, 0x0001},
        {"16-bit stereo", "-r 22050 -c 2 -b 16 -e signed-integer", noise, 2, 22050, 2, 0x0001},
        {"16-bit, six channels (extensible)", "-r 48000 -c 6 -b 16 -e signed-integer", tones, 6, 48000, 2,
         0xFFFE},
        {"24-bit (extensible)", "-r 44100 -c 2 -b 24 -e signed-integer", noise, 2, 44100, 4, 0xFFFE},
        {"24-bit, plain PCM header", "-r 44100 -c 2 -b 24 -e signed-integer -t wavpcm", noise, 2, 44100, 4,
         0x0001},
        {"32-bit signed (extensible)", "-r 32000 -c 1 -b 32 -e signed-integer", noise, 1, 32000, 4, 0xFFFE,
         true},
        {"32-bit signed, plain PCM header", "-r 32000 -c 2 -b 32 -e signed-integer -t wavpcm", tones, 2,
         32000, 4, 0x0001, true},
        {"32-bit float", "-r 44100 -c 2 -b 32 -e floating-point", noise, 2, 44100, 4, 0x0003},
    };
    int serial = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string name = "pcm" + std::to_string(++serial) + ".wav";
        std::string file = Make(name, c.options, c.synth);
        ASSERT_GT(file.size(), 44u);
        // Bytes 20 and 21 hold the format tag, low byte first: FE FF reads as 0xFFFE. The check
        // proves that sox wrote the kind of header the case is named for. Without the casts a byte
        // such as 0xFE could be sign-extended and spoil the result.
        ASSERT_EQ(static_cast<unsigned char>(file[20]) | (static_cast<unsigned char>(file[21]) << 8),
                  c.formatTag);
        int status = 0;
        std::vector<float> expected;
        if (c.integerReference)
        {
            // The file is decoded by sox to raw 32-bit integers, which are then scaled here.
            std::string ints = RunTool("sox -D '" + File(name) + "' -t s32 -", &status);
            for (size_t i = 0; i + 4 <= ints.size(); i += 4)
            {
                int32_t value;
                std::memcpy(&value, ints.data() + i, 4);
                // The division is done in double, where it is exact, so the cast to float is the
                // one rounding: 0x40000000 gives 0.5.
                expected.push_back(static_cast<float>(value / 2147483648.0));
            }
        }
        else
            expected = Floats(RunTool("sox -D '" + File(name) + "' -t f32 -", &status));
        ASSERT_EQ(status, 0);
        ASSERT_FALSE(expected.empty());

        Managed<IO::Stream> stream(MakeStream(AsBytes(file)));
        Managed<Audio::Clip> clip(WavLoader::DecodeWav(stream.Get()));
        EXPECT_EQ(clip->GetChannelCount(), c.channels);
        EXPECT_EQ(clip->GetSampleRate(), c.rate);
        EXPECT_EQ(clip->GetBytesPerSample(), c.bytesPerSample);
        std::vector<float> played = Play(clip.Get());
        // The lengths must agree before the loop indexes both vectors with one counter.
        ASSERT_EQ(played.size(), expected.size());
        size_t differences = 0, first = played.size();
        // The counter is raised for mismatches alone, and the test against 0 catches the first of
        // them. Comparison is exact, without a tolerance.
        for (size_t i = 0; i < played.size(); ++i)
            if (played[i] != expected[i] && differences++ == 0)
                first = i;
        // The streamed text is evaluated when the check fails, and then first is a valid index.
        // When nothing differs, first equals played.size() and must not be used.
        EXPECT_EQ(differences, 0u) << "first at " << first << ": " << played[first] << " against "
                                   << expected[first];
    }
}

TEST_F(WavToolFiles, CompressedFormatsAreRefusedNamingTheirTag)
{
    // 24 bits make sox choose the extensible header, as the table of the test above shows, so
    // there is a sub-format to change.
    std::string extensible = Make("extensible.wav", "-r 8000 -c 2 -b 24 -e signed-integer", "synth 0.1 sine 440");
    ASSERT_GT(extensible.size(), 46u);
    // The extensible header's sub-format, the first two bytes of its GUID, turned into A-law.
    std::string extensibleAlaw = extensible;
    // The format body starts at byte 20 and its sub-format 24 bytes in, at 44. Changing the low
    // byte is enough, since the high byte at 45 is already 0 for PCM.
    extensibleAlaw[44] = 0x06;
    // The last case is not compressed: its tag 0x0003 is accepted at 32 bits, so the message names
    // the width instead. For the extensible file the message gives both the outer tag and the
    // sub-format.
    const struct
    {
        const char* name;
        std::string file;
        std::string message;
    } cases[] = {
        {"A-law", Make("alaw.wav", "-r 8000 -c 1 -e a-law", "synth 0.1 sine 440"),
         "Invalid WAV-File! Unsupported format tag 0x0006"},
        {"mu-law", Make("ulaw.wav", "-r 8000 -c 2 -e u-law", "synth 0.1 sine 440"),
         "Invalid WAV-File! Unsupported format tag 0x0007"},
        {"IMA ADPCM", Make("ima.wav", "-r 8000 -c 1 -e ima-adpcm", "synth 0.1 sine 440"),
         "Invalid WAV-File! Unsupported format tag 0x0011"},
        {"MS ADPCM", Make("ms.wav", "-r 8000 -c 1 -e ms-adpcm", "synth 0.1 sine 440"),
         "Invalid WAV-File! Unsupported format tag 0x0002"},
        {"GSM", Make("gsm.wav", "-r 8000 -c 1 -e gsm-full-rate", "synth 0.1 sine 440"),
         "Invalid WAV-File! Unsupported format tag 0x0031"},
        {"extensible, A-law sub-format", extensibleAlaw,
         "Invalid WAV-File! Unsupported format tag 0xFFFE (sub-format 0x0006)"},
        {"64-bit float", Make("f64.wav", "-r 8000 -c 1 -b 64 -e floating-point", "synth 0.1 sine 440"),
         "Invalid WAV-File! Unsupported sample width: 64 bits (format tag 0x0003)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // MessageOfDecode also checks that the refusal left the stream at its start.
        EXPECT_EQ(MessageOfDecode(c.file), c.message);
    }
}

// A chunk of odd size is followed by a pad byte, which the search steps over to reach the data.
TEST_F(WavToolFiles, AnOddSizedChunkBeforeTheDataIsSteppedOver)
{
    std::string file = Make("odd.wav", "-r 8000 -c 1 -b 16 -e signed-integer", "synth 0.2 whitenoise");
    // The id of the data chunk, where the extra chunk is inserted. The samples come after it, so
    // noise that happened to spell the word could not be found first.
    size_t data = file.find("data");
    ASSERT_NE(data, std::string::npos);
    int status = 0;
    std::vector<float> expected = Floats(RunTool("sox -D '" + File("odd.wav") + "' -t f32 -", &status));
    for (int oddSize : {1, 3, 27})
    {
        SCOPED_TRACE(oddSize);
        std::string chunk = "LIST";
        // The size field is little-endian and holds the odd size itself, without the pad byte.
        for (int i = 0; i < 4; ++i)
            chunk += static_cast<char>((oddSize >> (8 * i)) & 0xFF);
        chunk += std::string(static_cast<size_t>(oddSize), 'x') + std::string(1, '\0');
        std::string padded = file.substr(0, data) + chunk + file.substr(data);
        // The RIFF size leaves out the first 8 bytes and has to grow with the insertion, or the
        // end of the data would lie beyond it. A chunk of 27 bytes adds 4 + 4 + 27 + 1 = 36.
        uint32_t riff = static_cast<uint32_t>(padded.size() - 8);
        for (int i = 0; i < 4; ++i)
            padded[4 + i] = static_cast<char>((riff >> (8 * i)) & 0xFF);
        // sox reads it the same way: the file is well formed.
        WriteToolFile(File("padded.wav"), padded);
        std::vector<float> soxRead = Floats(RunTool("sox -D '" + File("padded.wav") + "' -t f32 -", &status));
        ASSERT_EQ(soxRead, expected);

        Managed<IO::Stream> stream(MakeStream(AsBytes(padded)));
        Managed<Audio::Clip> clip(WavLoader::DecodeWav(stream.Get()));
        // The inserted chunk must not change a single sample, so the result is held against the
        // decode of the file before the insertion.
        EXPECT_EQ(Play(clip.Get()), expected);
    }
}

} // namespace
