// The audio stream base: its defaults, the seconds built on frames, and the float byte view.
#include "korvan/core/Exception.h"
#include "korvan2utils/audio/Stream.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Korvan;

namespace
{
using KorvanTest::MessageOf;
using KorvanTest::NoException;

// Checks what the audio stream base supplies by itself and what it derives from a few frame-based
// overrides. The first test uses the bare base, where the operations on position, length and data
// end in an exception whose text is compared. The second overrides only shape, position and frame
// reading, then calls the inherited seconds and byte methods to see them scale those frames.
TEST(AudioStreamTest, TheBaseIsAMonoStreamThatCanDoNothing)
{
    Utils::Audio::Stream* stream = new Utils::Audio::Stream;
    float out[4];
    EXPECT_FALSE(stream->CanRead());
    EXPECT_FALSE(stream->CanWrite());
    EXPECT_FALSE(stream->CanSeek());
    EXPECT_FALSE(stream->IsLooping());
    EXPECT_EQ(1, stream->GetChannelCount());
    EXPECT_EQ(44100, stream->GetSampleRate());
    const char* notSeekable = "Audio::Stream is not seekable";
    EXPECT_EQ(notSeekable, MessageOf([&] { stream->GetLengthInSamples(); }));
    EXPECT_EQ(notSeekable, MessageOf([&] { stream->GetPositionInSamples(); }));
    EXPECT_EQ(notSeekable, MessageOf([&] { stream->SetPositionInSamples(0); }));
    EXPECT_EQ(notSeekable, MessageOf([&] { stream->SetPositionInSeconds(1.0); }));
    EXPECT_EQ(notSeekable, MessageOf([&] { stream->GetLength(); }));
    EXPECT_EQ(notSeekable, MessageOf([&] { stream->Seek(IO::SeekOriginBegin, 0); }));
    EXPECT_EQ("Audio::Stream is not readable", MessageOf([&] { stream->ReadSamples(out, 1); }));
    // Four bytes are one whole mono float frame, so the request is well formed and fails only
    // because the base cannot read.
    EXPECT_EQ("Audio::Stream is not readable", MessageOf([&] { stream->Read(out, 4, 1); }));
    EXPECT_EQ("Stream not writeable", MessageOf([&] { stream->Write(out, 4, 1); }));
    stream->Flush();
    stream->Release();
}

// A stream of a given shape that records what it is asked.
class ShapedStream : public Utils::Audio::Stream
{
public:
    ShapedStream(int channels, int rate, int length) : channels(channels), rate(rate), length(length) {}
    int GetChannelCount() override { return channels; }
    int GetSampleRate() override { return rate; }
    int GetLengthInSamples() override { return length; }
    int GetPositionInSamples() override { return position; }
    int SetPositionInSamples(int p) override { return position = p; }
    int ReadSamples(float* out, int frames) override
    {
        // Delivers half of what was asked and leaves the position alone, so a test can tell
        // requested frames from delivered ones.
        asked = frames;
        return frames / 2;
    }
    int channels, rate, length, position = 0, asked = -1;
};

TEST(AudioStreamTest, SecondsAndBytesAreFramesScaled)
{
    // Three channels of 4-byte floats make 12 bytes a frame, and 96000 frames at 48000 a second
    // last 2 seconds.
    ShapedStream* stream = new ShapedStream(3, 48000, 96000);
    EXPECT_DOUBLE_EQ(2.0, stream->GetLengthInSeconds());
    EXPECT_EQ(36000, stream->SetPositionInSeconds(0.75));
    EXPECT_DOUBLE_EQ(0.75, stream->GetPositionInSeconds());
    EXPECT_EQ(96000 * 12, stream->GetLength());
    EXPECT_EQ(36000 * 12, stream->GetPosition());
    // The byte view asks for whole frames and reports the bytes of those delivered.
    float out[40];
    // 12 x 10 = 120 bytes ask for 10 frames; 5 are delivered, which makes 60 bytes.
    EXPECT_EQ(60, stream->Read(out, 12, 10));
    EXPECT_EQ(10, stream->asked);
    // The read moved nothing, so 120 bytes on from frame 36000 is frame 36010.
    EXPECT_EQ(12 * 36010, stream->Seek(IO::SeekOriginCurrent, 120));
    stream->Release();
}
} // namespace
