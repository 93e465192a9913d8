// A stream of interleaved 32-bit float sample frames, read in frames or seconds, with a byte view on top.
#pragma once

#include "korvan/io/Stream.h"

namespace Korvan
{
namespace Utils
{
namespace Audio
{
// A frame is one float per channel, the channels in order; positions and lengths in samples count frames.
class Stream : public IO::Stream
{
public:
    Stream();
    virtual ~Stream();

    // Bytes of the float view: 4 x channels per frame.
    int GetLength() override;
    int GetPosition() override;
    // Reads whole frames: size x count must be a multiple of 4 x channels.
    int Read(void* buffer, int size, int count) override;
    // Moves by whole frames: distance must be a multiple of 4 x channels.
    int Seek(int origin, int distance) override;
    void Flush() override;

    virtual int GetChannelCount();
    virtual int GetSampleRate();
    virtual int GetLengthInSamples();
    virtual int GetPositionInSamples();
    virtual double GetPositionInSeconds();
    virtual double GetLengthInSeconds();
    virtual int SetPositionInSamples(int position);
    virtual int SetPositionInSeconds(double seconds);
    // Reads up to frames frames into out and returns how many were delivered.
    virtual int ReadSamples(float* out, int frames);

    // A looping stream that reaches its end while reading starts again at its beginning.
    void SetLooping(bool looping);
    bool IsLooping();

private:
    // Bytes of one frame in the float view; throws for a stream without channels.
    int FrameBytes();

    bool looping;
};
} // namespace Audio
} // namespace Utils
} // namespace Korvan
