// Plays an in-memory clip as an audio stream of float frames.
#pragma once

#include "korvan2utils/audio/Clip.h"
#include "korvan2utils/audio/Stream.h"

namespace Korvan
{
namespace Utils
{
namespace Audio
{
class ClipAudioStream : public Stream
{
public:
    // Holds one reference on the clip for the stream's lifetime.
    explicit ClipAudioStream(Clip* clip);
    virtual ~ClipAudioStream();

    bool CanRead() override;
    bool CanSeek() override;
    int GetChannelCount() override;
    int GetSampleRate() override;
    int GetLengthInSamples() override;
    int GetPositionInSamples() override;
    // Clamps to [0, frame count] and returns the new position.
    int SetPositionInSamples(int position) override;
    int ReadSamples(float* out, int frames) override;

private:
    Clip* clip;
    int position;
    int frameCount;
};
} // namespace Audio
} // namespace Utils
} // namespace Korvan
