// Plays an in-memory clip as an audio stream of float frames.
#include "korvan2utils/audio/ClipAudioStream.h"

#include "korvan/core/Exception.h"
#include "korvan/math/Scalar.h"

#include <cstdint>
#include <cstring>

namespace Korvan
{
namespace Utils
{
namespace Audio
{
// Turns a clip's raw bytes into interleaved floats on demand, without copying the clip. The
// constructor fixes the number of whole frames, and ReadSamples moves a frame position through
// them, converting each sample by its size in bytes. The clip's reference is held until
// destruction because each read goes back to its data.
ClipAudioStream::ClipAudioStream(Clip* clip) : clip(clip), position(0), frameCount(0)
{
    clip->AddRef();
    // A clip without channels or with a zero sample size holds no frames (rather than dividing by zero).
    long long frameBytes = static_cast<long long>(clip->GetBytesPerSample()) * clip->GetChannelCount();
    // Integer division drops an incomplete last frame: 10 bytes of 16-bit stereo at 4 bytes a
    // frame give 2 frames, and the last 2 bytes are not played.
    if (frameBytes > 0 && clip->GetSize() > 0)
        frameCount = static_cast<int>(clip->GetSize() / frameBytes);
}

ClipAudioStream::~ClipAudioStream()
{
    clip->Release();
}

bool ClipAudioStream::CanRead()
{
    return true;
}

bool ClipAudioStream::CanSeek()
{
    return true;
}

int ClipAudioStream::GetChannelCount()
{
    return clip->GetChannelCount();
}

int ClipAudioStream::GetSampleRate()
{
    return clip->GetSampleRate();
}

int ClipAudioStream::GetLengthInSamples()
{
    return frameCount;
}

int ClipAudioStream::GetPositionInSamples()
{
    return position;
}

int ClipAudioStream::SetPositionInSamples(int position)
{
    this->position = Math::Clamp(position, 0, frameCount);
    return this->position;
}

int ClipAudioStream::ReadSamples(float* out, int frames)
{
    const int channels = clip->GetChannelCount();
    const int sampleSize = clip->GetBytesPerSample();
    const unsigned char* data = static_cast<const unsigned char*>(clip->GetData());
    const int start = position;
    for (int i = 0; i < frames; ++i)
    {
        if (position >= frameCount)
        {
            // An empty clip must stop here even when looping, since going back to frame 0 would
            // read data that does not exist. Otherwise the return value is the number of frames
            // written before the end.
            if (!IsLooping() || frameCount == 0)
                return i;
            position = 0;
        }
        for (int c = 0; c < channels; ++c)
        {
            // Frame 3, channel 1 of a stereo clip is sample 7, which for 16-bit data starts at
            // byte 14.
            long long index = static_cast<long long>(position) * channels + c;
            float& sample = out[static_cast<long long>(i) * channels + c];
            if (sampleSize == 1)
                sample = UnsignedByteSampleToFloat(data[index]);
            else if (sampleSize == 2)
            {
                int16_t value;
                std::memcpy(&value, data + 2 * index, 2);
                // Maps -32768 to -1 and 32767 to just under 1.
                sample = value / 32768.0f;
            }
            else if (sampleSize == 4)
                std::memcpy(&sample, data + 4 * index, 4);
            else
            {
                // A failed read moves nothing.
                position = start;
                throw Exception("Only Audio::Clip with 1, 2 or 4 BitsPrSample supported");
            }
        }
        ++position;
    }
    return frames < 0 ? 0 : frames;
}
} // namespace Audio
} // namespace Utils
} // namespace Korvan
