// OggStream: Ogg Vorbis decoded through vorbisfile over an engine input stream.
#include "korvan2utils/loaders/OggStream.h"

#include "korvan/core/Exception.h"

// The header's own stdio callbacks are not used; leaving them out keeps unused static data away.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <ogg/ogg.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <set>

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

// True when the pages from the input's position to its end form what vorbisfile can seek in: links one
// after another, each a group of logical streams whose first pages all come before any other page of the
// group, and whose pages all belong to a stream of the group that has not ended. A stream that begins
// inside another one (its first page among the other's pages) makes vorbisfile's own PCM seek corrupt
// libogg's stream state and write outside its buffers, so such input is refused before it is played.
// Pages that fail their checksum are gaps, as they are to vorbisfile. The input is left at its end.
bool PagesFormLinks(IO::Stream* stream)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::set<long> open;
    bool beginning = true; // no page but first pages yet in the current group
    bool sound = true;
    try
    {
        while (sound)
        {
            char* buffer = ogg_sync_buffer(&sync, 65536);
            int got = buffer ? stream->Read(buffer, 1, 65536) : 0;
            if (got <= 0)
                break;
            ogg_sync_wrote(&sync, got);
            ogg_page page;
            int found;
            // -1 is a stretch of bytes skipped to the next page; 0 asks for more data.
            while (sound && (found = ogg_sync_pageout(&sync, &page)) != 0)
            {
                if (found < 0)
                    continue;
                long serial = ogg_page_serialno(&page);
                if (ogg_page_bos(&page))
                {
                    // A new group starts only once every stream of the last one has ended.
                    if (!beginning && !open.empty())
                        sound = false;
                    beginning = true;
                    if (!open.insert(serial).second)
                        sound = false;
                }
                else
                {
                    beginning = false;
                    if (!open.count(serial))
                        sound = false;
                }
                if (ogg_page_eos(&page))
                    open.erase(serial);
            }
        }
    }
    catch (...)
    {
        ogg_sync_clear(&sync);
        throw;
    }
    ogg_sync_clear(&sync);
    return sound;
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
    // The pages are walked once, from where the data starts; vorbisfile keeps its own idea of where the
    // input is, so the input goes back there afterwards.
    bool linked = true;
    if (!callbacksInput.failed)
    {
        int decoderAt = stream->GetPosition();
        try
        {
            stream->Seek(IO::SeekOriginBegin, start);
            linked = PagesFormLinks(stream);
            stream->Seek(IO::SeekOriginBegin, decoderAt);
        }
        catch (Exception& e)
        {
            Keep(&callbacksInput, e);
        }
    }
    if (!linked)
    {
        ov_clear(file);
        delete file;
        file = nullptr;
        stream->Seek(IO::SeekOriginBegin, start);
        throw Exception("Ogg stream with a logical stream that begins inside another: it cannot be sought");
    }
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
