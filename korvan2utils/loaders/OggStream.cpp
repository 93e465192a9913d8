// OggStream: Ogg Vorbis decoded through vorbisfile over an engine input stream.
#include "korvan2utils/loaders/OggStream.h"

#include "korvan/core/Exception.h"

// The header's own stdio callbacks are not used; leaving them out keeps unused static data away.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <climits>
#include <cstddef>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

namespace
{

typedef OggStream::Input Input;

void Keep(Input* input, const Exception& e)
{
    if (!input->failed)
    {
        input->failed = true;
        input->message = e.GetMessage();
    }
}

size_t ReadCallback(void* buffer, size_t size, size_t count, void* source)
{
    Input* input = static_cast<Input*>(source);
    if (size == 0 || count == 0)
        return 0;
    if (count > static_cast<size_t>(INT_MAX) / size)
        count = static_cast<size_t>(INT_MAX) / size;
    try
    {
        int got = input->stream->Read(buffer, static_cast<int>(size), static_cast<int>(count));
        // vorbisfile tells the end of the data from a read error by errno alone, which may still hold
        // what some earlier call left there.
        errno = 0;
        return got > 0 ? static_cast<size_t>(got) : 0;
    }
    catch (Exception& e)
    {
        Keep(input, e);
    }
    catch (...)
    {
        Keep(input, Exception("Ogg Error"));
    }
    // An empty read with errno set is vorbisfile's read error, as opposed to the end of the data.
    errno = EIO;
    return 0;
}

int SeekCallback(void* source, ogg_int64_t offset, int whence)
{
    Input* input = static_cast<Input*>(source);
    int origin;
    switch (whence)
    {
    case SEEK_SET:
        origin = IO::SeekOriginBegin;
        break;
    case SEEK_CUR:
        origin = IO::SeekOriginCurrent;
        break;
    case SEEK_END:
        origin = IO::SeekOriginEnd;
        break;
    default:
        Keep(input, Exception("Ogg Error"));
        return -1;
    }
    // Engine streams address 32-bit offsets; a larger one is refused rather than cut to a wrong place.
    if (offset < INT_MIN || offset > INT_MAX)
        return -1;
    try
    {
        input->stream->Seek(origin, static_cast<int>(offset));
        return 0;
    }
    catch (Exception& e)
    {
        Keep(input, e);
    }
    catch (...)
    {
        Keep(input, Exception("Ogg Error"));
    }
    return -1;
}

int CloseCallback(void*)
{
    // The input belongs to the stream's handle and goes with it.
    return 0;
}

long TellCallback(void* source)
{
    Input* input = static_cast<Input*>(source);
    try
    {
        return input->stream->GetPosition();
    }
    catch (Exception& e)
    {
        Keep(input, e);
    }
    catch (...)
    {
        Keep(input, Exception("Ogg Error"));
    }
    return -1;
}

int ClampToInt(ogg_int64_t value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

OggStream::OggStream(Resource<IO::Stream, ResourceTypeInputStream> input)
    : input(input), file(nullptr), channels(0), sampleRate(0)
{
    IO::Stream* stream = this->input.Get();
    callbacksInput.stream = stream;
    int start = stream->GetPosition();

    ov_callbacks callbacks;
    callbacks.read_func = ReadCallback;
    callbacks.seek_func = SeekCallback;
    callbacks.close_func = CloseCallback;
    callbacks.tell_func = TellCallback;

    // The data source handed to vorbisfile must not be null: with a null source it refuses to open.
    file = new OggVorbis_File();
    if (ov_open_callbacks(&callbacksInput, file, nullptr, 0, callbacks) < 0)
    {
        // A failed open has already cleared the decoder state.
        delete file;
        file = nullptr;
        callbacksInput.failed = false;
        stream->Seek(IO::SeekOriginBegin, start);
        throw Exception("This does not appear to be an Ogg Stream");
    }
    vorbis_info* info = ov_info(file, -1);
    channels = info->channels;
    sampleRate = ClampToInt(info->rate);
    if (callbacksInput.failed)
    {
        // The input failed while the decoder looked for the end of the data: its message is the reason.
        ov_clear(file);
        delete file;
        file = nullptr;
        stream->Seek(IO::SeekOriginBegin, start);
        RethrowInputFailure();
    }
}

OggStream::~OggStream()
{
    if (file)
    {
        ov_clear(file);
        delete file;
    }
}

void OggStream::RethrowInputFailure()
{
    if (!callbacksInput.failed)
        return;
    callbacksInput.failed = false;
    String message = callbacksInput.message;
    callbacksInput.message = String();
    throw Exception(message);
}

bool OggStream::CanRead()
{
    return true;
}

bool OggStream::CanWrite()
{
    return false;
}

bool OggStream::CanSeek()
{
    return ov_seekable(file) != 0;
}

int OggStream::GetChannelCount()
{
    return channels;
}

int OggStream::GetSampleRate()
{
    return sampleRate;
}

int OggStream::GetLengthInSamples()
{
    return ClampToInt(ov_pcm_total(file, -1));
}

int OggStream::GetPositionInSamples()
{
    return ClampToInt(ov_pcm_tell(file));
}

int OggStream::SetPositionInSamples(int position)
{
    int result = ov_pcm_seek(file, position);
    RethrowInputFailure();
    return result;
}

int OggStream::ReadSamples(float* out, int frames)
{
    int delivered = 0;
    // True right after a restart at the beginning: a stream that then delivers nothing has nothing to loop.
    bool restarted = false;
    while (delivered < frames)
    {
        float** pcm = nullptr;
        int bitstream = 0;
        long n = ov_read_float(file, &pcm, frames - delivered, &bitstream);
        RethrowInputFailure();
        if (n > 0)
        {
            // A chained file may change its channel count from one link to the next; the frames keep
            // the stream's own layout, missing channels silent and extra ones dropped.
            vorbis_info* info = ov_info(file, -1);
            int linkChannels = info ? info->channels : 0;
            for (long j = 0; j < n; ++j)
            {
                float* frame = out + (static_cast<size_t>(delivered) + j) * channels;
                for (int c = 0; c < channels; ++c)
                    frame[c] = c < linkChannels ? pcm[c][j] : 0.0f;
            }
            delivered += static_cast<int>(n);
            restarted = false;
            continue;
        }
        // A hole is a gap in the data (a lost page); decoding goes on after it.
        if (n == OV_HOLE)
            continue;
        if (!IsLooping() || restarted)
            break;
        if (ov_raw_seek(file, 0) != 0)
        {
            RethrowInputFailure();
            break;
        }
        restarted = true;
    }
    return delivered;
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
