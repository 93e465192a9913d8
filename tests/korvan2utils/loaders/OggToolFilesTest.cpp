// The Ogg Vorbis stream and the clip loader on the desktop's own sounds (sound-theme-freedesktop) and on
// files oggenc writes at test time: whole decodes equal oggdec's to the last bit of its 16-bit samples,
// reads after seeks equal the whole decode, and streams that begin inside another are refused before
// vorbisfile's PCM seek can run on them.
#include "korvan2utils/loaders/AudioClipLoader.h"
#include "korvan2utils/loaders/OggStream.h"

#include "../ToolFiles.h"
#include "AudioFixtures.h"
#include "korvan/core/Managed.h"
#include "korvan/io/NativeFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace KorvanTest;
using namespace Korvan::Utils::Loaders;

namespace
{

typedef Resource<IO::Stream, ResourceTypeInputStream> InputHandle;

Bytes AsBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

OggStream* OpenFile(const std::string& path)
{
    Managed<IO::Stream> file(new IO::NativeFile(path.c_str(), IO::FileModeRead));
    return new OggStream(InputHandle(file.Get()));
}

std::vector<float> ReadFrames(Audio::Stream* stream, int frames)
{
    std::vector<float> out(static_cast<size_t>(frames) * stream->GetChannelCount());
    int got = stream->ReadSamples(out.data(), frames);
    out.resize(static_cast<size_t>(got > 0 ? got : 0) * stream->GetChannelCount());
    return out;
}

// oggdec's decode: 16-bit signed samples, interleaved.
std::vector<int16_t> OggdecSamples(const std::string& path)
{
    int status = 0;
    std::string bytes = RunTool("oggdec -Q -R -b 16 -e 0 -s 1 -o - '" + path + "'", &status);
    EXPECT_EQ(status, 0) << path;
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The whole stream against oggdec (within its rounding to 16 bits), a clip of it made by the clip
// loader, and reads after seeks, each equal to the whole decode from that frame on.
void ExpectDecodesAsTheTools(const std::string& path, std::vector<int16_t> reference = {})
{
    SCOPED_TRACE(path);
    Managed<OggStream> stream(OpenFile(path));
    int channels = stream->GetChannelCount();
    int length = stream->GetLengthInSamples();
    ASSERT_GT(length, 0);
    std::vector<float> whole = ReadFrames(stream.Get(), length);
    ASSERT_EQ(whole.size(), static_cast<size_t>(length) * channels);

    if (reference.empty())
        reference = OggdecSamples(path);
    ASSERT_EQ(reference.size(), whole.size());
    size_t worse = 0;
    for (size_t i = 0; i < whole.size(); ++i)
    {
        double scaled = std::floor(whole[i] * 32768.0 + 0.5);
        scaled = scaled > 32767 ? 32767 : (scaled < -32768 ? -32768 : scaled);
        if (std::fabs(scaled - reference[i]) > 1)
            ++worse;
    }
    EXPECT_EQ(worse, 0u);

    Managed<OggStream> again(OpenFile(path));
    Managed<Audio::Clip> clip(AudioClipLoader::DecodeStream(again.Get()));
    ASSERT_EQ(clip->GetSize(), static_cast<int>(whole.size() * 4));
    EXPECT_EQ(std::memcmp(clip->GetData(), whole.data(), whole.size() * 4), 0);

    for (int position : {length / 2, 1, length / 3, length - 700, 0, (length * 7) / 8, length / 5})
    {
        if (position < 0)
            continue;
        SCOPED_TRACE(position);
        ASSERT_EQ(stream->SetPositionInSamples(position), 0);
        EXPECT_EQ(stream->GetPositionInSamples(), position);
        int count = std::min(3000, length - position);
        std::vector<float> read = ReadFrames(stream.Get(), count);
        std::vector<float> expected(whole.begin() + static_cast<long>(position) * channels,
                                    whole.begin() + static_cast<long>(position + count) * channels);
        EXPECT_EQ(read, expected);
    }
}

// A file of tests/fixtures: from KORVAN_TEST_DATA when the test runner sets it, else found from this
// source file's path, which the compiler gives relative to the build folder (the test's grandparent).
std::string FixturePath(const std::string& name)
{
    if (const char* data = std::getenv("KORVAN_TEST_DATA"))
        return std::string(data) + "/" + name;
    std::filesystem::path source(__FILE__);
    if (source.is_relative())
        source = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / source;
    return (source.lexically_normal().parent_path().parent_path().parent_path() / "fixtures" / name).string();
}

class OggToolFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HaveTool("oggdec")) << "oggdec is missing (tools/setup.sh installs vorbis-tools)";
        static int serial = 0;
        folder = std::filesystem::temp_directory_path() /
                 ("korvan_oggtool_" + std::to_string(getpid()) + "_" + std::to_string(++serial));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string File(const std::string& name) const { return (folder / name).string(); }

    // sox's sound ("FORMAT | EFFECTS"), encoded by oggenc with the given serial number.
    std::string Encode(const std::string& name, const std::string& sound, int serial, const std::string& options)
    {
        EXPECT_TRUE(HaveTool("oggenc")) << "oggenc is missing (tools/setup.sh installs vorbis-tools)";
        EXPECT_TRUE(HaveTool("sox")) << "sox is missing (tools/setup.sh installs it)";
        int status = 0;
        size_t bar = sound.find('|');
        std::string format = sound.substr(0, bar), effects = bar == std::string::npos ? "" : sound.substr(bar + 1);
        RunTool("sox -R -n -b 16 " + format + " '" + File(name + ".wav") + "' " + effects +
                    " 2>&1 && oggenc -Q " + options +
                    " -s " + std::to_string(serial) + " -o '" + File(name) + "' '" + File(name + ".wav") + "'",
                &status);
        EXPECT_EQ(status, 0) << sound;
        return File(name);
    }

    std::filesystem::path folder;
};

TEST_F(OggToolFiles, TheDesktopSoundsDecodeWholeAndAfterSeeksAsOggdecDoes)
{
    const std::string theme = "/usr/share/sounds/freedesktop/stereo/";
    const char* sounds[] = {"bell.oga",           "complete.oga",          "dialog-warning.oga",
                            "message.oga",        "audio-test-signal.oga", "phone-incoming-call.oga",
                            "camera-shutter.oga", "service-login.oga"};
    for (const char* sound : sounds)
    {
        ASSERT_TRUE(std::filesystem::exists(theme + sound))
            << theme << sound << " is missing (tools/setup.sh installs sound-theme-freedesktop)";
        ExpectDecodesAsTheTools(theme + sound);
    }
}

TEST_F(OggToolFiles, OggencFilesDecodeWholeAndAfterSeeksAsOggdecDoes)
{
    const struct
    {
        const char* name;
        std::string sound;
        std::string options;
    } cases[] = {
        {"stereo.ogg", "-r 44100 -c 2 | synth 3 pinknoise vol 0.5", "-q 4"},
        {"mono.ogg", "-r 22050 -c 1 | synth 2 sine 300-2000", "-q 1"},
        {"low rate.ogg", "-r 8000 -c 1 | synth 1.5 whitenoise vol 0.3", "-q 0"},
        {"high quality.ogg", "-r 48000 -c 2 | synth 2 sine 440 sine 660", "-q 9"},
        {"six channels.ogg", "-r 44100 -c 6 | synth 1 sine 100 sine 200 sine 300 sine 400 sine 500 sine 600", ""},
    };
    int serial = 10;
    for (const auto& c : cases)
        ExpectDecodesAsTheTools(Encode(c.name, c.sound, ++serial, c.options));

    // A chain: two files one after the other, as a stream that changes its song; oggdec writes only the
    // last link of a chain to its standard output, so the reference is the two files' decodes one after
    // the other. (A link of a single audio page is lost by vorbisfile itself in a chain: the links here
    // have several.)
    std::string first = Encode("first.ogg", "-r 44100 -c 2 | synth 2 pinknoise vol 0.5", 1, "");
    std::string second = Encode("second.ogg", "-r 44100 -c 2 | synth 0.8 pinknoise", 2, "");
    WriteToolFile(File("chain.ogg"), ReadToolFile(first) + ReadToolFile(second));
    std::vector<int16_t> reference = OggdecSamples(first), secondSamples = OggdecSamples(second);
    reference.insert(reference.end(), secondSamples.begin(), secondSamples.end());
    ExpectDecodesAsTheTools(File("chain.ogg"), reference);
}

// A logical stream whose first page stands among another's pages: vorbisfile takes the whole as one link,
// and its PCM seek into such a file (read a while, then seek to the middle) corrupts libogg's stream state
// and writes outside a heap block, with vorbisfile alone. The stream is refused when it is opened.
TEST_F(OggToolFiles, AStreamBeginningInsideAnotherIsRefusedBeforeItIsSought)
{
    std::string outer = Encode("outer.ogg", "-r 44100 -c 2 | synth 3 pinknoise vol 0.5", 1, "");
    std::string inner = Encode("inner.ogg", "-r 44100 -c 2 | synth 1 sine 440", 2, "");
    Bytes outerBytes = AsBytes(ReadToolFile(outer));
    Bytes innerBytes = AsBytes(ReadToolFile(inner));
    std::vector<OggPage> pages = OggPages(outerBytes);
    ASSERT_GT(pages.size(), 4u);
    const std::string message = "Ogg stream with a logical stream that begins inside another: it cannot be sought";

    std::vector<std::pair<std::string, Bytes>> files;
    for (size_t k : {size_t(2), size_t(3), pages.size() / 2})
    {
        Bytes spliced(outerBytes.begin(), outerBytes.begin() + static_cast<long>(pages[k].offset));
        spliced.insert(spliced.end(), innerBytes.begin(), innerBytes.end());
        spliced.insert(spliced.end(), outerBytes.begin() + static_cast<long>(pages[k].offset), outerBytes.end());
        files.push_back({"inner stream after page " + std::to_string(k), spliced});
    }
    files.push_back({"the crafted stream", AsBytes(ReadToolFile(FixturePath("ogg-seek-overrun.ogg")))});
    ASSERT_GT(files.back().second.size(), 38000u);
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.first);
        Managed<IO::Stream> input(MakeStream(Join({1, 2, 3}, file.second)));
        input->Seek(IO::SeekOriginBegin, 3);
        std::string got = "(opened)";
        try
        {
            Managed<OggStream> stream(new OggStream(InputHandle(input.Get())));
            std::vector<float> some = ReadFrames(stream.Get(), 64 * 1024);
            stream->SetPositionInSamples(stream->GetLengthInSamples() / 2);
        }
        catch (Exception& e)
        {
            got = e.GetMessage().GetCString();
        }
        EXPECT_EQ(got, message);
        EXPECT_EQ(input->GetPosition(), 3);
    }

    // Streams of one group, their first pages together at the start, interleave as they may.
    Bytes grouped;
    std::vector<OggPage> innerPages = OggPages(innerBytes);
    grouped.insert(grouped.end(), outerBytes.begin(), outerBytes.begin() + static_cast<long>(pages[0].length));
    grouped.insert(grouped.end(), innerBytes.begin(), innerBytes.begin() + static_cast<long>(innerPages[0].length));
    for (size_t i = 1; i < std::max(pages.size(), innerPages.size()); ++i)
    {
        if (i < pages.size())
            grouped.insert(grouped.end(), outerBytes.begin() + static_cast<long>(pages[i].offset),
                           outerBytes.begin() + static_cast<long>(pages[i].offset + pages[i].length));
        if (i < innerPages.size())
            grouped.insert(grouped.end(), innerBytes.begin() + static_cast<long>(innerPages[i].offset),
                           innerBytes.begin() + static_cast<long>(innerPages[i].offset + innerPages[i].length));
    }
    Managed<IO::Stream> input(MakeStream(grouped));
    Managed<OggStream> stream(new OggStream(InputHandle(input.Get())));
    EXPECT_GT(stream->GetLengthInSamples(), 0);
}

} // namespace
