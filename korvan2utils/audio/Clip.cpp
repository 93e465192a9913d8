// Decoded PCM sound held in memory.
#include "korvan2utils/audio/Clip.h"

#include "korvan/core/Exception.h"
#include "korvan2utils/audio/ClipAudioStream.h"

namespace Korvan
{
namespace Utils
{
namespace Audio
{
// Keeps a block of raw sample bytes together with the numbers that describe their format, and
// frees the block when destroyed. Playback positions live in the streams made from the clip, so
// several can read the same bytes independently.
Clip::Clip(int size, int channels, int bytesPerSample, int sampleRate)
    : data(nullptr), size(size), channels(channels), sampleSize(bytesPerSample), sampleRate(sampleRate)
{
    if (size < 0)
        throw Exception("Audio::Clip size must not be negative");
    data = new unsigned char[size];
}

Clip::Clip(int size, int channels, int bytesPerSample, int sampleRate, void* data)
    : data(data), size(size), channels(channels), sampleSize(bytesPerSample), sampleRate(sampleRate)
{
}

Clip::~Clip()
{
    // The cast restores the element type of the allocation; deleting through void* would be
    // undefined.
    delete[] static_cast<unsigned char*>(data);
}

int Clip::GetSize()
{
    return size;
}

int Clip::GetChannelCount()
{
    return channels;
}

int Clip::GetBytesPerSample()
{
    return sampleSize;
}

int Clip::GetSampleRate()
{
    return sampleRate;
}

void* Clip::GetData()
{
    return data;
}

ClipAudioStream* Clip::CreateStream()
{
    return new ClipAudioStream(this);
}
} // namespace Audio
} // namespace Utils
} // namespace Korvan
