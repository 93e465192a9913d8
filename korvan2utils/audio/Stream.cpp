// A stream of interleaved float sample frames.
#include "korvan2utils/audio/Stream.h"

#include "korvan/core/Exception.h"

namespace Korvan
{
namespace Utils
{
namespace Audio
{
// Offers byte-based reading and seeking on top of operations that count sample frames, where a
// frame is one 4-byte float per channel. Read and Seek check that byte amounts are whole frames,
// convert them and call the frame methods, which derived classes override. The defaults describe a
// mono 44100 Hz stream that throws when asked to read, seek or report its position or length.
Stream::Stream() : looping(false) {}

Stream::~Stream() {}

int Stream::FrameBytes()
{
    int channels = GetChannelCount();
    // Without channels there is no frame to count bytes in (and nothing to divide by).
    if (channels < 1)
        throw Exception("Audio::Stream has no channels");
    return 4 * channels;
}

int Stream::GetLength()
{
    // Widened before multiplying, so the intermediate product does not overflow int.
    return static_cast<int>(static_cast<long long>(GetLengthInSamples()) * GetChannelCount() * 4);
}

int Stream::GetPosition()
{
    return static_cast<int>(static_cast<long long>(GetPositionInSamples()) * GetChannelCount() * 4);
}

int Stream::Read(void* buffer, int size, int count)
{
    long long bytes = static_cast<long long>(size) * count;
    int frameBytes = FrameBytes();
    // A stereo frame is 8 bytes, so a request for 16 bytes reads 2 frames while one for 12 throws
    // before anything is read.
    if (bytes % frameBytes != 0)
        throw Exception("Audio::Stream::Read: This is float data, so total bytes to read must be multiple of "
                        "4 * channelCount");
    if (bytes <= 0)
        return 0;
    long long frames = bytes / frameBytes;
    int read =
        ReadSamples(static_cast<float*>(buffer), frames > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(frames));
    // The result is in bytes, not in items of the given size.
    return static_cast<int>(static_cast<long long>(read) * frameBytes);
}

int Stream::Seek(int origin, int distance)
{
    int frameBytes = FrameBytes();
    if (distance % frameBytes != 0)
        throw Exception(
            "Audio::Stream::Seek: This is float data, so offset must be multiple of 4 * channelCount");
    // Negative distances work too: -16 bytes in stereo is -2 frames, which from the end of a
    // 100-frame stream gives frame 98.
    int frames = distance / frameBytes;
    switch (origin)
    {
    case IO::SeekOriginBegin:
        SetPositionInSamples(frames);
        break;
    case IO::SeekOriginCurrent:
        SetPositionInSamples(frames + GetPositionInSamples());
        break;
    case IO::SeekOriginEnd:
        SetPositionInSamples(frames + GetLengthInSamples());
        break;
    default:
        throw Exception("Invalid SeekOrigin");
    }
    // Asks for the position again because an override may clamp the request, as the clip stream
    // does.
    return static_cast<int>(static_cast<long long>(GetPositionInSamples()) * frameBytes);
}

void Stream::Flush() {}

int Stream::GetChannelCount()
{
    return 1;
}

int Stream::GetSampleRate()
{
    return 44100;
}

int Stream::GetLengthInSamples()
{
    throw Exception("Audio::Stream is not seekable");
}

int Stream::GetPositionInSamples()
{
    throw Exception("Audio::Stream is not seekable");
}

double Stream::GetPositionInSeconds()
{
    // The cast keeps the fraction that integer division would lose.
    return static_cast<double>(GetPositionInSamples()) / GetSampleRate();
}

double Stream::GetLengthInSeconds()
{
    return static_cast<double>(GetLengthInSamples()) / GetSampleRate();
}

int Stream::SetPositionInSamples(int position)
{
    throw Exception("Audio::Stream is not seekable");
}

int Stream::SetPositionInSeconds(double seconds)
{
    // Truncates to a whole frame and returns what the frame method returns, a position in frames
    // rather than seconds.
    return SetPositionInSamples(static_cast<int>(GetSampleRate() * seconds));
}

int Stream::ReadSamples(float* out, int frames)
{
    throw Exception("Audio::Stream is not readable");
}

// Only stores the flag; each ReadSamples override has to check it and wrap around itself.
void Stream::SetLooping(bool looping)
{
    this->looping = looping;
}

bool Stream::IsLooping()
{
    return looping;
}
} // namespace Audio
} // namespace Utils
} // namespace Korvan
