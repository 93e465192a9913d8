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

// Format tags of the format chunk; an extensible header names the real one in its sub-format.
const unsigned FormatPcm = 0x0001;
const unsigned FormatFloat = 0x0003;
const unsigned FormatExtensible = 0xFFFE;

String TagText(unsigned tag)
{
    const char* digits = "0123456789ABCDEF";
    char text[7] = {'0', 'x', digits[(tag >> 12) & 15], digits[(tag >> 8) & 15], digits[(tag >> 4) & 15],
                    digits[tag & 15], 0};
    return String(text);
}

// The samples of the data chunk as the clip keeps them: 8 and 16 bits as they are, 24 and 32-bit
// integers as floats of value / 2^(bits - 1), 32-bit floats as they are.
void ConvertToFloats(const unsigned char* in, int samples, int width, float* out)
{
    for (int i = 0; i < samples; i++, in += width)
    {
        if (width == 3)
        {
            int32_t value = static_cast<int32_t>((static_cast<uint32_t>(in[0]) << 8) |
                                                 (static_cast<uint32_t>(in[1]) << 16) |
                                                 (static_cast<uint32_t>(in[2]) << 24)) >>
                            8;
            out[i] = static_cast<float>(value / 8388608.0);
        }
        else
        {
            int32_t value = static_cast<int32_t>(static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
                                                 (static_cast<uint32_t>(in[2]) << 16) |
                                                 (static_cast<uint32_t>(in[3]) << 24));
            out[i] = static_cast<float>(value / 2147483648.0);
        }
    }
}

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
        unsigned formatTag = stream->ReadUInt16();
        int channels = stream->ReadInt16();
        stream->ReadUInt32(); // the sample rate field: the rate is taken from the byte rate below
        int64_t byteRate = stream->ReadUInt32();
        int blockAlign = stream->ReadInt16();
        int bitsPerSample = stream->ReadInt16();
        if (blockAlign == 0)
            throw Exception("Invalid WAV-File! Block alignment is zero");

        // An extensible header carries its real format in the first two bytes of its sub-format, after
        // the extension size, the valid bits and the channel mask. Its samples fill their containers
        // (bits per sample), so the valid bits do not change how they are read.
        unsigned format = formatTag;
        if (formatTag == FormatExtensible)
        {
            if (formatSize < 40)
                throw Exception("Invalid WAV-File! Extensible format chunk is too short");
            stream->ReadUInt16(); // extension size
            stream->ReadUInt16(); // valid bits per sample
            stream->ReadUInt32(); // channel mask
            format = stream->ReadUInt16();
        }
        String formatName = formatTag == FormatExtensible
                                ? TagText(formatTag) + String(" (sub-format ") + TagText(format) + String(")")
                                : TagText(formatTag);
        if (format != FormatPcm && format != FormatFloat)
            throw Exception(String("Invalid WAV-File! Unsupported format tag ") + formatName);
        bool pcm = format == FormatPcm;
        if ((pcm && bitsPerSample != 8 && bitsPerSample != 16 && bitsPerSample != 24 && bitsPerSample != 32) ||
            (!pcm && bitsPerSample != 32))
            throw Exception(String("Invalid WAV-File! Unsupported sample width: ") + String(bitsPerSample) +
                            String(" bits (format tag ") + formatName + String(")"));
        int width = bitsPerSample / 8;
        if (channels < 1 || blockAlign != channels * width)
            throw Exception("Invalid WAV-File! Block alignment does not match the channels and sample width");

        // The chunks follow the format chunk, however long it is (extensible formats carry more fields
        // than the sixteen bytes read above). A chunk of odd size is followed by a pad byte.
        int64_t offset = FormatFieldsOffset + formatSize + (formatSize & 1);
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
            offset += 8 + static_cast<int64_t>(size) + (size & 1);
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
        // Clips hold unsigned 8-bit, signed 16-bit or float samples; wider integers become floats.
        if (pcm && width >= 3)
        {
            int samples = size / width;
            if (static_cast<int64_t>(samples) * 4 > INT_MAX)
                throw Exception("Invalid WAV-File! DATA-chunk is too long");
            std::unique_ptr<unsigned char[]> floats(new unsigned char[samples > 0 ? samples * 4 : 1]);
            ConvertToFloats(data.get(), samples, width, reinterpret_cast<float*>(floats.get()));
            Audio::Clip* clip = new Audio::Clip(samples * 4, channels, 4, sampleRate, floats.get());
            floats.release();
            return clip;
        }
        Audio::Clip* clip = new Audio::Clip(size, channels, width, sampleRate, data.get());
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
