// Audio streams over in-memory clips: reading, seeking and looping in whole frames, the float byte
// view, and the errors with their messages.
#include "korvan2utils/audio/ClipAudioStream.h"
#include "korvan/core/Exception.h"
#include "korvan/io/Stream.h"
#include "korvan2utils/audio/Clip.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Korvan;
using Utils::Audio::Clip;
using Utils::Audio::ClipAudioStream;

namespace
{
using KorvanTest::MessageOf;
using KorvanTest::NoException;

// Exercises streams that read from clips held in memory, covering sample conversion, clamping,
// looping and the byte view. Most tests build a clip, take a stream from it and drop their own
// reference to the clip, so the stream alone keeps the samples alive. Clips filled with numbered
// samples let a test tell from a float which frame and channel it came from. Positions count
// frames, while the byte view counts 4-byte floats whatever the sample size stored in the clip.
const char* const ReadMessage =
    "Audio::Stream::Read: This is float data, so total bytes to read must be multiple of 4 * channelCount";
const char* const SeekMessage =
    "Audio::Stream::Seek: This is float data, so offset must be multiple of 4 * channelCount";

// A clip of frames frames of 16-bit samples whose value is 100 x frame + channel.
Clip* NumberedClip(int frames, int channels, int rate = 44100)
{
    // The size is in bytes: 10 stereo frames of 2-byte samples take 40.
    Clip* clip = new Clip(frames * channels * 2, channels, 2, rate);
    int16_t* samples = static_cast<int16_t*>(clip->GetData());
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[f * channels + c] = static_cast<int16_t>(100 * f + c);
    return clip;
}

// The float expected for a sample of a numbered clip: frame 1, channel 1 holds 101 and reads as
// 101 / 32768. It does not follow the 16-bit wrap of later frames.
float Numbered(int frame, int channel)
{
    return (100 * frame + channel) / 32768.0f;
}

class ClipStreamTest : public ::testing::Test
{
protected:
    // Takes over the caller's reference to the clip. Call it once per test, because the fixture
    // keeps and releases a single stream.
    void Use(Clip* clip)
    {
        stream = clip->CreateStream();
        clip->Release(); // the stream keeps the clip alive
    }
    ~ClipStreamTest() override
    {
        // Tests that manage their own streams never call Use and leave this null.
        if (stream)
            stream->Release();
    }
    ClipAudioStream* stream = nullptr;
};

TEST_F(ClipStreamTest, ReadsStopAtTheEndUnlessLooping)
{
    Use(NumberedClip(10, 2));
    // Room for 16 stereo frames, prefilled with a value no numbered sample can have, so untouched
    // floats show.
    std::vector<float> out(32, -9.0f);
    EXPECT_EQ(10, stream->ReadSamples(out.data(), 16));
    for (int f = 0; f < 10; ++f)
        EXPECT_EQ(Numbered(f, 1), out[2 * f + 1]) << f;
    // Ten stereo frames fill floats 0 to 19; float 20 must still hold the filler.
    EXPECT_EQ(-9.0f, out[20]);
    EXPECT_EQ(0, stream->ReadSamples(out.data(), 16));
    EXPECT_EQ(10, stream->GetPositionInSamples());

    stream->SetPositionInSamples(0);
    stream->SetLooping(true);
    EXPECT_TRUE(stream->IsLooping());
    // The read runs through all 10 frames and goes on with the first 6, which leaves the position
    // at 6.
    EXPECT_EQ(16, stream->ReadSamples(out.data(), 16));
    for (int f = 0; f < 16; ++f)
    {
        EXPECT_EQ(Numbered(f % 10, 0), out[2 * f]) << f;
        EXPECT_EQ(Numbered(f % 10, 1), out[2 * f + 1]) << f;
    }
    EXPECT_EQ(6, stream->GetPositionInSamples());
}

TEST_F(ClipStreamTest, SamplesOfEachSizeBecomeFloats)
{
    // 8-bit samples are unsigned, as RIFF stores them: 128 is silence.
    const uint8_t eight[4] = {192, 0, 255, 128};
    // The clip arguments are size in bytes, channels, bytes per sample and rate, so each of the
    // three clips holds four mono samples.
    Clip* bytes = new Clip(4, 1, 1, 8000);
    std::memcpy(bytes->GetData(), eight, 4);
    const int16_t sixteen[4] = {-32768, 16384, 32767, 0};
    Clip* words = new Clip(8, 1, 2, 8000);
    std::memcpy(words->GetData(), sixteen, 8);
    const float floats[4] = {0.125f, -2.5f, 1.0f, 0.0f};
    Clip* reals = new Clip(16, 1, 4, 8000);
    std::memcpy(reals->GetData(), floats, 16);

    struct Case
    {
        Clip* clip;
        float expected[4];
    };
    // Bytes become (v - 128) / 128, so 192 gives 0.5; 16-bit samples are divided by 32768. Floats
    // pass through unchanged, and -2.5 shows that they are not clamped. The expected values are
    // exact in a float, so they are compared without tolerance.
    const Case cases[] = {{bytes, {0.5f, -1.0f, 127.0f / 128.0f, 0.0f}},
                          {words, {-1.0f, 0.5f, 32767.0f / 32768.0f, 0.0f}},
                          {reals, {0.125f, -2.5f, 1.0f, 0.0f}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clip->GetBytesPerSample());
        ClipAudioStream* s = c.clip->CreateStream();
        float out[4];
        EXPECT_EQ(4, s->ReadSamples(out, 4));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.expected[i], out[i]);
        s->Release();
        c.clip->Release();
    }
}

TEST_F(ClipStreamTest, UnsupportedSampleSizesFailOnTheFirstFrameRead)
{
    for (int size : {3, 8, 16})
    {
        SCOPED_TRACE(size);
        // Eight samples in two channels make 4 frames for each size, which is why position 4 below
        // is the end.
        Clip* clip = new Clip(size * 8, 2, size, 44100);
        // Making the stream succeeds even for an unsupported size; only reading a frame raises the
        // error.
        ClipAudioStream* s = clip->CreateStream();
        clip->Release();
        float out[8];
        EXPECT_EQ("Only Audio::Clip with 1, 2 or 4 BitsPrSample supported",
                  MessageOf([&] { s->ReadSamples(out, 1); }));
        EXPECT_EQ(0, s->GetPositionInSamples());
        // At the end of a stream that does not loop, the loop test comes first.
        s->SetPositionInSamples(4);
        // Nothing is left to read, so the call returns 0 before the sample size matters.
        EXPECT_EQ(0, s->ReadSamples(out, 1));
        // A looping one that fails moves nothing.
        s->SetLooping(true);
        EXPECT_EQ("Only Audio::Clip with 1, 2 or 4 BitsPrSample supported",
                  MessageOf([&] { s->ReadSamples(out, 1); }));
        // The position is still at the end: the wrap to the start is not kept when the read fails.
        EXPECT_EQ(4, s->GetPositionInSamples());
        s->Release();
    }
}

TEST_F(ClipStreamTest, PositionsClampToTheClipAndSecondsTruncate)
{
    Use(NumberedClip(44100, 1));
    struct Case
    {
        int set;
        int position;
    };
    // The end itself, 44100, is a valid position one past the last frame; anything beyond is
    // pulled back to it, and negatives go to 0.
    for (Case c : {Case{-5, 0}, Case{1000000, 44100}, Case{17, 17}, Case{44100, 44100}})
    {
        EXPECT_EQ(c.position, stream->SetPositionInSamples(c.set)) << c.set;
        EXPECT_EQ(c.position, stream->GetPositionInSamples());
    }
    // 0.001 s x 44100 is 44.1 frames, cut to 44. Reading the position back in seconds gives 44 /
    // 44100, not the 0.001 that was set.
    EXPECT_EQ(44, stream->SetPositionInSeconds(0.001));
    EXPECT_EQ(44, stream->GetPositionInSamples());
    EXPECT_DOUBLE_EQ(44.0 / 44100.0, stream->GetPositionInSeconds());
    EXPECT_DOUBLE_EQ(1.0, stream->GetLengthInSeconds());
    EXPECT_EQ(22050, stream->SetPositionInSeconds(0.5));
}

TEST_F(ClipStreamTest, TheByteViewReadsWholeFloatFrames)
{
    Use(NumberedClip(1000, 2));
    EXPECT_TRUE(stream->CanRead());
    EXPECT_TRUE(stream->CanSeek());
    EXPECT_FALSE(stream->CanWrite());
    // 1000 frames x 2 channels x 4 bytes per float, although the clip itself stores only 4000
    // bytes.
    EXPECT_EQ(8000, stream->GetLength());

    float out[8] = {};
    // A stereo float frame is 8 bytes, so totals of 12 and 4 are refused, and refused before the
    // position moves.
    EXPECT_EQ(ReadMessage, MessageOf([&] { stream->Read(out, 12, 1); }));
    EXPECT_EQ(ReadMessage, MessageOf([&] { stream->Read(out, 1, 4); }));
    EXPECT_EQ(0, stream->GetPositionInSamples());
    EXPECT_EQ(16, stream->Read(out, 16, 1));
    EXPECT_EQ(Numbered(1, 1), out[3]);
    // Only the product of the two arguments has to be whole frames: 4 x 4 bytes are two frames,
    // though a single element is half of one.
    EXPECT_EQ(16, stream->Read(out, 4, 4));
    EXPECT_EQ(Numbered(2, 0), out[0]);
    EXPECT_EQ(32, stream->GetPosition());
    EXPECT_EQ(0, stream->Read(out, 0, 1));

    // Near the end only the frames that are left are delivered.
    stream->SetPositionInSamples(999);
    // The request is for 32 bytes, or 4 frames, but one is left; the result counts bytes, not
    // elements.
    EXPECT_EQ(8, stream->Read(out, 4, 8));
}

TEST_F(ClipStreamTest, TheByteViewSeeksWholeFloatFrames)
{
    Use(NumberedClip(1000, 2));
    struct Case
    {
        int origin;
        int distance;
        int result;
    };
    // The cases run in order on one stream, since the seeks from the current position build on the
    // one before: 80 + 16 = 96, then 96 - 96 = 0. Distances from the end are added, so -8 gives
    // 7992, and targets outside the clip are clamped to 0 or 8000.
    const Case cases[] = {{IO::SeekOriginEnd, 0, 8000},    {IO::SeekOriginBegin, 80, 80},
                          {IO::SeekOriginCurrent, 16, 96}, {IO::SeekOriginCurrent, -96, 0},
                          {IO::SeekOriginEnd, -8, 7992},   {IO::SeekOriginBegin, -800, 0},
                          {IO::SeekOriginEnd, 800, 8000}};
    for (const Case& c : cases)
        EXPECT_EQ(c.result, stream->Seek(c.origin, c.distance)) << c.origin << " " << c.distance;

    stream->Seek(IO::SeekOriginBegin, 40);
    EXPECT_EQ("Invalid SeekOrigin", MessageOf([&] { stream->Seek(3, 0); }));
    // Both arguments are bad here; the message shows that the distance is checked before the
    // origin.
    EXPECT_EQ(SeekMessage, MessageOf([&] { stream->Seek(3, 6); }));
    EXPECT_EQ(SeekMessage, MessageOf([&] { stream->Seek(IO::SeekOriginBegin, 4); }));
    // Byte 40 is frame 5, and none of the three failed seeks moved it.
    EXPECT_EQ(5, stream->GetPositionInSamples());
}

// A clip without channels, or with a zero sample size, holds no frames and never divides by zero.
TEST_F(ClipStreamTest, ClipsWithoutFramesDeliverNothing)
{
    struct Case
    {
        int size, channels, sampleSize;
    };
    // In turn: no data, no channels, a zero sample size, and 3 bytes, which are less than one
    // 4-byte frame and round down to none.
    for (Case c : {Case{0, 2, 2}, Case{16, 0, 2}, Case{16, 2, 0}, Case{3, 2, 2}})
    {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.channels << " " << c.sampleSize);
        Clip* clip = new Clip(c.size, c.channels, c.sampleSize, 44100);
        ClipAudioStream* s = clip->CreateStream();
        clip->Release();
        // With looping on, a clip without frames must still end the read instead of wrapping
        // forever.
        s->SetLooping(true);
        float out[8];
        EXPECT_EQ(0, s->GetLengthInSamples());
        EXPECT_EQ(0, s->ReadSamples(out, 2));
        EXPECT_EQ(0, s->SetPositionInSamples(5));
        if (c.channels == 0)
        {
            // Without channels a frame has no bytes to divide by, so reading and seeking in bytes
            // raise an error, while the length needs no division and is 0.
            EXPECT_EQ("Audio::Stream has no channels", MessageOf([&] { s->Read(out, 8, 1); }));
            EXPECT_EQ("Audio::Stream has no channels", MessageOf([&] { s->Seek(IO::SeekOriginBegin, 0); }));
            EXPECT_EQ(0, s->GetLength());
        }
        else
        {
            // Exactly one float frame, so the request passes the whole-frame check and comes back
            // empty.
            EXPECT_EQ(0, s->Read(out, 4 * c.channels, 1));
            EXPECT_EQ(0, s->Seek(IO::SeekOriginEnd, 0));
        }
        s->Release();
    }
    // The constructor throws, so the new expression frees the memory itself and there is no clip
    // to release.
    EXPECT_EQ("Audio::Clip size must not be negative", MessageOf([] { new Clip(-1, 2, 2, 44100); }));
}

TEST_F(ClipStreamTest, AClipKeepsItsFieldsAndOutlivesItsLastOwnerWhileStreamed)
{
    unsigned char* data = new unsigned char[8]{};
    // The clip uses this very array rather than a copy, as the pointer check below shows, and the
    // test never frees it.
    Clip* clip = new Clip(8, 2, 2, 22050, data);
    EXPECT_EQ(8, clip->GetSize());
    EXPECT_EQ(2, clip->GetChannelCount());
    EXPECT_EQ(2, clip->GetBytesPerSample());
    EXPECT_EQ(22050, clip->GetSampleRate());
    EXPECT_EQ(data, clip->GetData());
    // From here only the stream holds the clip, so the read at the end proves the samples are
    // still there.
    Use(clip);
    EXPECT_EQ(2, stream->GetChannelCount());
    EXPECT_EQ(22050, stream->GetSampleRate());
    EXPECT_EQ(2, stream->GetLengthInSamples());
    float out[4];
    EXPECT_EQ(2, stream->ReadSamples(out, 2));
}
} // namespace
