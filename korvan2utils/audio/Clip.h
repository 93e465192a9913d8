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

// The sample size is in bytes per sample throughout: 1 (signed 8-bit), 2 (signed 16-bit) or 4 (32-bit
// float). Whoever makes a clip from a file's bits per sample divides by 8, and whoever hands a clip to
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
