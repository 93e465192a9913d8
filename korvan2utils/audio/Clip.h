// Decoded PCM sound held in memory.
#pragma once

#include "korvan/core/Object.h"

namespace Korvan
{
namespace Utils
{
namespace Audio
{
class ClipAudioStream;

// The value of an unsigned 8-bit sample, -1 to 127/128: the one conversion of 8-bit clip samples, used by
// the clip's audio stream and by whatever converts a clip's bytes for the sound device.
inline float UnsignedByteSampleToFloat(unsigned char value)
{
    return (static_cast<int>(value) - 128) / 128.0f;
}

// The sample size is in bytes per sample throughout: 1 (unsigned 8-bit, 128 the silence, as RIFF and the
// sound device keep it), 2 (signed 16-bit) or 4 (32-bit float). Whoever makes a clip from a file's bits per sample divides by 8, and whoever hands a clip to
// the sound device, which counts bits, multiplies by 8.
class Clip : public Object
{
public:
    // Allocates size bytes, not initialised.
    Clip(int size, int channels, int bytesPerSample, int sampleRate);
    // Takes over data, allocated with new unsigned char[size].
    Clip(int size, int channels, int bytesPerSample, int sampleRate, void* data);
    virtual ~Clip();

    int GetSize();
    int GetChannelCount();
    int GetBytesPerSample();
    int GetSampleRate();
    void* GetData();

    // A new stream over this clip; the caller holds its creation reference.
    ClipAudioStream* CreateStream();

private:
    void* data;
    int size;
    int channels;
    int sampleSize;
    int sampleRate;
};
} // namespace Audio
} // namespace Utils
} // namespace Korvan
