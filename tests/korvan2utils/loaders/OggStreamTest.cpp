// The Ogg Vorbis stream on fixtures encoded by the test: decoding, seeking, looping, refusal with the input
// put back, and the damage a file can carry (lost pages, chained links of other channel counts, an input
// that fails under the decoder).
#include "korvan2utils/loaders/OggStream.h"

#include "AudioFixtures.h"
#include "korvan/core/Managed.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KorvanTest;
using namespace Korvan::Utils::Loaders;

namespace
{

typedef Resource<IO::Stream, ResourceTypeInputStream> InputHandle;

// The caller owns the result. The local handle ends with this function, so the Ogg stream must
// keep its input alive through the InputHandle it was given.
OggStream* Open(const Bytes& file)
{
    Managed<IO::Stream> stream(MakeStream(file));
    return new OggStream(InputHandle(stream.Get()));
}

std::vector<float> ReadAll(Audio::Stream* stream, int frames)
{
    // Asks for 100 frames more than expected, so a stream that delivers too many is noticed by the
    // size checks. For 20000 stereo frames the buffer starts at 40200 floats and is cut to the
    // 40000 really read.
    std::vector<float> out(static_cast<size_t>(frames + 100) * stream->GetChannelCount(), 7.0f);
    int got = stream->ReadSamples(out.data(), frames + 100);
    out.resize(static_cast<size_t>(got) * stream->GetChannelCount());
    return out;
}

// The root of the mean squared difference between the decoded channel and the tone that was encoded.
double ToneError(const std::vector<float>& frames, int channels, int channel, int rate, int first, int count)
{
    double sum = 0;
    for (int i = first; i < first + count; ++i)
    {
        // Samples are interleaved, so channel 1 of frame 10 in a stereo stream is at index 21.
        double d = frames[static_cast<size_t>(i) * channels + channel] - Tone(i, channel, rate);
        sum += d * d;
    }
    return std::sqrt(sum / count);
}

TEST(OggStream, DecodesWhatWasEncoded)
{
    const int frames = 20000;
    for (int channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        Managed<OggStream> stream(Open(EncodeOgg(channels, 22050, frames)));
        EXPECT_EQ(channels, stream->GetChannelCount());
        EXPECT_EQ(22050, stream->GetSampleRate());
        EXPECT_EQ(frames, stream->GetLengthInSamples());
        EXPECT_TRUE(stream->CanRead());
        EXPECT_FALSE(stream->CanWrite());
        EXPECT_TRUE(stream->CanSeek());
        std::vector<float> decoded = ReadAll(stream.Get(), frames);
        ASSERT_EQ(static_cast<size_t>(frames) * channels, decoded.size());
        EXPECT_EQ(frames, stream->GetPositionInSamples());
        // Vorbis is lossy, so the tone is compared within a tolerance and not exactly. The first
        // and last 1000 frames are left out of the measure.
        for (int c = 0; c < channels; ++c)
            EXPECT_LT(ToneError(decoded, channels, c, 22050, 1000, frames - 2000), 0.05) << "channel " << c;
        float rest[8];
        // At the end of a stream that does not loop, a read returns 0 and does not throw.
        EXPECT_EQ(0, stream->ReadSamples(rest, 4));
    }
}

TEST(OggStream, SeeksToTheExactFrameInSamplesAndBytes)
{
    const int frames = 12000;
    Managed<OggStream> stream(Open(EncodeOgg(2, 22050, frames)));
    // This read leaves the stream at its end, so the first target, 0, is already a seek backwards.
    std::vector<float> whole = ReadAll(stream.Get(), frames);
    for (int target : {0, 1, 4999, 11000})
    {
        SCOPED_TRACE(target);
        // SetPositionInSamples returns 0 for success, not the new position; the position has to be
        // asked for separately.
        EXPECT_EQ(0, stream->SetPositionInSamples(target));
        EXPECT_EQ(target, stream->GetPositionInSamples());
        float block[2 * 64];
        ASSERT_EQ(64, stream->ReadSamples(block, 64));
        // Both sides come from the same decoder, so they must agree sample for sample, unlike the
        // comparison with the encoded tone.
        for (int i = 0; i < 2 * 64; ++i)
            ASSERT_FLOAT_EQ(whole[static_cast<size_t>(target) * 2 + i], block[i]) << i;
    }
    // The byte view counts 8 bytes a stereo frame.
    EXPECT_EQ(800, stream->Seek(IO::SeekOriginBegin, 800));
    EXPECT_EQ(100, stream->GetPositionInSamples());
    EXPECT_LT(stream->SetPositionInSamples(frames + 10), 0) << "vorbisfile's error comes back";
}

TEST(OggStream, LoopingDeliversEveryFrameAndStartsOverInTheSameRead)
{
    const int frames = 5000;
    Managed<OggStream> stream(Open(EncodeOgg(1, 22050, frames)));
    std::vector<float> once = ReadAll(stream.Get(), frames);
    ASSERT_EQ(static_cast<size_t>(frames), once.size());
    // ReadAll has used up the stream, so it must be rewound before the looped read can start at
    // frame 0.
    stream->SetPositionInSamples(0);
    stream->SetLooping(true);
    // Two whole passes and 300 frames more, 10300 in all, so a single read crosses the end twice.
    // Frame 5000 must equal frame 0 again, and frame 10299 must equal frame 299.
    std::vector<float> looped(frames * 2 + 300);
    ASSERT_EQ(frames * 2 + 300, stream->ReadSamples(looped.data(), frames * 2 + 300));
    for (int i = 0; i < frames * 2 + 300; ++i)
        ASSERT_FLOAT_EQ(once[i % frames], looped[i]) << i;
}

TEST(OggStream, RefusesOtherDataAndLeavesTheInputWhereItWas)
{
    Bytes wav = WriteWav(WavFormat(), {Chunk("data", Bytes(64, 1))});
    Bytes cut = EncodeOgg(1, 22050, 4000);
    cut.resize(60); // inside the first header page
    // Four ways of not being Ogg: nothing at all, zeros, another valid format, and a real Ogg file
    // that stops too early.
    for (const Bytes& file : {Bytes(), Bytes(5000, 0), wav, cut})
    {
        // The data starts behind seven other bytes, so going back to where the input was can be
        // told from rewinding to 0.
        Bytes padded(7, 'x');
        padded.insert(padded.end(), file.begin(), file.end());
        Managed<IO::Stream> stream(MakeStream(padded));
        stream->Seek(IO::SeekOriginBegin, 7);
        try
        {
            OggStream ogg{InputHandle(stream.Get())};
            ADD_FAILURE() << "accepted " << file.size() << " bytes";
        }
        catch (Exception& e)
        {
            EXPECT_STREQ("This does not appear to be an Ogg Stream", e.GetMessage().GetCString());
        }
        // Checked after the constructor has thrown, so the position must be put back on the
        // failing path.
        EXPECT_EQ(7, stream->GetPosition());
    }
}

TEST(OggStream, DecodingGoesOnAfterALostPage)
{
    const int frames = 40000;
    Bytes file = EncodeOgg(1, 22050, frames);
    std::vector<OggPage> pages = OggPages(file);
    // With six pages or more the middle index is at least 3, safely past the two header pages.
    ASSERT_GE(pages.size(), 6u);
    // Pages 0 and 1 hold the headers; drop one in the middle of the audio.
    size_t lost = pages.size() / 2;
    // A page's granule is the frame position reached at its end, so the lost page accounts for the
    // frames from before to after. The lower bound below asks for all frames ahead of the gap and
    // half of those behind it, which leaves room for what the decoder drops while it
    // resynchronises.
    int64_t before = pages[lost - 1].granule;
    int64_t after = pages[lost].granule;
    Managed<OggStream> stream(Open(WithoutPage(file, pages[lost])));
    std::vector<float> decoded = ReadAll(stream.Get(), frames);
    // Everything but the lost page's frames arrives: the gap does not end the stream.
    EXPECT_GT(static_cast<int64_t>(decoded.size()), before + (frames - after) / 2);
    EXPECT_LE(decoded.size(), static_cast<size_t>(frames));
}

TEST(OggStream, ChainedLinksOfOtherChannelCountsKeepTheStreamLayout)
{
    const int first = 8000, second = 6000;
    Bytes stereoThenMono = EncodeOgg(2, 22050, first, 1);
    Bytes mono = EncodeOgg(1, 22050, second, 2);
    stereoThenMono.insert(stereoThenMono.end(), mono.begin(), mono.end());
    Managed<OggStream> stream(Open(stereoThenMono));
    // The first link sets the channel count for the whole stream, while the length below counts
    // the frames of both links.
    ASSERT_EQ(2, stream->GetChannelCount());
    EXPECT_EQ(first + second, stream->GetLengthInSamples());
    std::vector<float> decoded = ReadAll(stream.Get(), first + second);
    ASSERT_EQ(static_cast<size_t>(first + second) * 2, decoded.size());
    double secondLinkLeft = 0;
    for (int i = first; i < first + second; ++i)
    {
        // Mono frames still take two floats each, and the channel they do not have must be exact
        // silence, not leftovers in the buffer.
        EXPECT_EQ(0.0f, decoded[static_cast<size_t>(i) * 2 + 1]) << i;
        secondLinkLeft += std::fabs(decoded[static_cast<size_t>(i) * 2]);
    }
    // The mean absolute value proves that the left channel carries sound; silence on both channels
    // would pass the zero check alone.
    EXPECT_GT(secondLinkLeft / second, 0.1) << "the mono link plays on the first channel";
}

// A stream over bytes that fails every read once the given position has been passed.
class FailingStream : public IO::Stream
{
public:
    FailingStream(const Bytes& bytes, int failAfter) : inner(MakeStream(bytes)), failAfter(failAfter) {}
    bool CanRead() override { return true; }
    bool CanSeek() override { return true; }
    int GetLength() override { return inner->GetLength(); }
    int GetPosition() override { return inner->GetPosition(); }
    int Seek(int origin, int distance) override { return inner->Seek(origin, distance); }
    int Read(void* buffer, int size, int count) override
    {
        // The position is tested before the read, so a read that begins below the mark and crosses
        // it still succeeds and the next one throws.
        if (armed && inner->GetPosition() >= failAfter)
            throw Exception("disk went away");
        return inner->Read(buffer, size, count);
    }
    Managed<IO::Stream> inner;
    int failAfter;
    // Off at first, because opening the Ogg stream already reads from the input and has to
    // succeed.
    bool armed = false;
};

TEST(OggStream, AFailingInputIsReportedAfterTheDecoderReturns)
{
    Bytes file = EncodeOgg(1, 22050, 40000);
    Managed<FailingStream> input(new FailingStream(file, static_cast<int>(file.size() / 2)));
    OggStream stream{InputHandle(input.Get())};
    // Armed only once the stream is open, so the failure falls in the middle of decoding.
    input->armed = true;
    std::vector<float> out(40000);
    try
    {
        stream.ReadSamples(out.data(), 40000);
        ADD_FAILURE() << "the failure was lost";
    }
    catch (Exception& e)
    {
        // The input's own message must arrive, not a general decoding error or a short read.
        EXPECT_STREQ("disk went away", e.GetMessage().GetCString());
    }
}

} // namespace
