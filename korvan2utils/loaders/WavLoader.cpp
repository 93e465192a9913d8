// WavLoader: RIFF/WAVE files read into in-memory audio clips.
#include "korvan2utils/loaders/WavLoader.h"

#include "korvan/core/Exception.h"
#include "korvan2utils/loaders/CompareBytes.h"
#include "korvan2utils/resources/Resource.h"

#include <climits>
#include <cstdint>
#include <memory>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

namespace
{

// Reads a four-byte chunk tag; false when the stream ends before it.
bool ReadTag(IO::Stream* stream, char* tag)
{
    return stream->Read(tag, 1, 4) == 4;
}

// Offsets from the start of the RIFF header, the first byte of the file.
const int64_t FormatFieldsOffset = 20;

} // namespace

Audio::Clip* WavLoader::DecodeWav(IO::Stream* stream)
{
    int start = stream->GetPosition();
    try
    {
        char tag[4];
        if (!ReadTag(stream, tag) || !CompareBytes(tag, "RIFF", 4))
            throw Exception("Invalid WAV-File! RIFF-header not found");
        int64_t riffSize = stream->ReadUInt32();
        if (!ReadTag(stream, tag) || !CompareBytes(tag, "WAVE", 4))
            throw Exception("Invalid WAV-File! WAVE-header not found");
        if (!ReadTag(stream, tag) || !CompareBytes(tag, "fmt", 3))
            throw Exception("Invalid WAV-File! FORMAT-header not found");
        int64_t formatSize = stream->ReadUInt32();
        stream->ReadUInt16(); // audio format: not tested
        int channels = stream->ReadInt16();
        stream->ReadUInt32(); // the sample rate field: the rate is taken from the byte rate below
        int64_t byteRate = stream->ReadUInt32();
        int blockAlign = stream->ReadInt16();
        int bitsPerSample = stream->ReadInt16();
        if (blockAlign == 0)
            throw Exception("Invalid WAV-File! Block alignment is zero");

        // The chunks follow the format chunk, however long it is (extensible formats carry more fields
        // than the sixteen bytes read above).
        int64_t offset = FormatFieldsOffset + formatSize;
        int64_t length = stream->GetLength() - static_cast<int64_t>(start);
        bool found = false;
        int64_t dataSize = 0;
        while (offset < riffSize && offset + 8 <= length)
        {
            stream->Seek(IO::SeekOriginBegin, static_cast<int>(start + offset));
            if (!ReadTag(stream, tag))
                break;
            uint32_t size = stream->ReadUInt32();
            if (CompareBytes(tag, "data", 4))
            {
                found = true;
                dataSize = size;
                break;
            }
            if (static_cast<int32_t>(size) < 0)
                break;
            // Chunks are skipped by exactly their size, without a pad byte.
            offset += 8 + static_cast<int64_t>(size);
        }
        if (!found)
            throw Exception("Invalid WAV-File! DATA-chunk not found");

        // The size comes from the file: it is checked against what the stream holds before anything is
        // allocated for it, and the bytes read must be all of it.
        int64_t remaining = static_cast<int64_t>(stream->GetLength()) - stream->GetPosition();
        if (dataSize > remaining || dataSize > INT_MAX)
            throw Exception("Invalid WAV-File! DATA-chunk is incomplete");
        int size = static_cast<int>(dataSize);
        std::unique_ptr<unsigned char[]> data(new unsigned char[size > 0 ? size : 1]);
        if (size > 0 && stream->Read(data.get(), 1, size) != size)
            throw Exception("Invalid WAV-File! DATA-chunk is incomplete");

        int64_t rate = byteRate / blockAlign;
        int sampleRate = rate > INT_MAX ? INT_MAX : (rate < INT_MIN ? INT_MIN : static_cast<int>(rate));
        // Clips count bytes per sample, the file bits.
        Audio::Clip* clip = new Audio::Clip(size, channels, bitsPerSample / 8, sampleRate, data.get());
        data.release();
        return clip;
    }
    catch (Exception&)
    {
        // Whatever the reason, the next service reads the shared stream from where this one found it.
        stream->Seek(IO::SeekOriginBegin, start);
        throw;
    }
}

Object* WavLoader::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    Resource<IO::Stream, ResourceTypeInputStream> stream(proxy, descriptor);
    return DecodeWav(stream.Get());
}

void WavLoader::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeAudioClip);
}

String WavLoader::GetName()
{
    return String("WavLoader");
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
