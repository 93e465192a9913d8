// HDRLoader: the engine's own reader of Radiance RGBE pictures in the run-length scanline layout; the
// pixels keep their RGBE bytes.
#include "korvan2utils/loaders/HDRLoader.h"

#include "korvan/core/Array.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/loaders/ImageService.h"

#include <cstdint>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

namespace
{

const char Signature[] = "#?RADIANCE";
const int SignatureLength = 10;

// Reads the first line, but no further than a line that could still be the signature: anything longer is
// not one, and a binary file need not be scanned for its first line feed.
bool ReadSignature(IO::Stream* stream)
{
    char line[SignatureLength + 1];
    int length = 0;
    while (length <= SignatureLength)
    {
        char c;
        if (stream->Read(&c, 1, 1) != 1)
            return false;
        if (c == '\n')
            break;
        line[length++] = c;
    }
    if (length != SignatureLength)
        return false;
    for (int i = 0; i < SignatureLength; ++i)
        if (line[i] != Signature[i])
            return false;
    return true;
}

void Corrupt()
{
    throw Exception("RADIANCE file corrupt");
}

} // namespace

Bitmap2D* HDRLoader::DecodeHDR(IO::Stream* stream)
{
    int start = stream->GetPosition();
    bool signature = false;
    try
    {
        signature = ReadSignature(stream);
    }
    catch (Exception&)
    {
        signature = false;
    }
    if (!signature)
    {
        stream->Seek(IO::SeekOriginBegin, start);
        throw Exception("Not a valid #?RADIANCE HDR file");
    }

    for (;;)
    {
        String line = stream->ReadLine();
        if (line.GetLength() == 0)
            break;
        if (line.StartsWith(String("#")))
            continue;
        if (line.StartsWith(String("FORMAT")) && !line.EndsWith(String("32-bit_rle_rgbe")))
            throw Exception("RADIANCE format not supported (must be 32-bit_rle_rgbe)");
    }

    Array<String> pieces;
    stream->ReadLine().Split(' ', pieces);
    if (pieces.GetCount() < 4 || pieces[0] != "-Y" || pieces[2] != "+X")
        Corrupt();
    int height = pieces[1].ToInt();
    int width = pieces[3].ToInt();
    if (width < 1 || height < 1)
        Corrupt();

    // Every scanline takes at least its 4-byte prefix and, for each of its four components, two bytes
    // per run of up to 127 pixels: a picture larger than the rest of the stream can hold is refused
    // before its block is allocated.
    int64_t leastPerLine = 4 + 4 * 2 * ((static_cast<int64_t>(width) + 126) / 127);
    int64_t remaining = static_cast<int64_t>(stream->GetLength()) - stream->GetPosition();
    if (leastPerLine * height > remaining)
        Corrupt();

    Managed<Bitmap2D> bitmap(new Bitmap2D(width, height, Graphics::PixelFormatRGBA8));
    unsigned char* pixels = bitmap->GetData();
    for (int y = 0; y < height; ++y)
    {
        stream->ReadUInt32();
        unsigned char* row = pixels + static_cast<size_t>(y) * width * 4;
        for (int component = 0; component < 4; ++component)
        {
            int x = 0;
            while (x < width)
            {
                int code = stream->ReadUInt8();
                if (code > 128)
                {
                    int count = code - 128;
                    if (x + count > width)
                        Corrupt();
                    unsigned char value = stream->ReadUInt8();
                    for (int i = 0; i < count; ++i, ++x)
                        row[x * 4 + component] = value;
                }
                else
                {
                    if (x + code > width)
                        Corrupt();
                    for (int i = 0; i < code; ++i, ++x)
                        row[x * 4 + component] = stream->ReadUInt8();
                }
            }
        }
    }
    Bitmap2D* result = bitmap.Get();
    result->AddRef();
    return result;
}

Object* HDRLoader::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    return LoadBitmap(descriptor, proxy, DecodeHDR);
}

void HDRLoader::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeBitmap2D);
}

String HDRLoader::GetName()
{
    return String("HDRLoader");
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
