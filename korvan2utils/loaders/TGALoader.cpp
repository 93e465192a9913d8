// TGALoader: the engine's own decoder of uncompressed and run-length true-colour TGA pictures.
#include "korvan2utils/loaders/TGALoader.h"

#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/loaders/ImageService.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

namespace
{

// The format has no signature. A stream is taken for a TGA picture only when its header is one this
// decoder reads and its size is one the remaining bytes can hold; any other stream is handed back.
class NotTga
{
};

// Fills the whole buffer or throws NotTga, so a stream that ends early in the header, a row or a
// packet reaches DecodeTGA's first handler.
void ReadExactly(IO::Stream* stream, void* buffer, int count)
{
    if (count > 0 && stream->Read(buffer, 1, count) != count)
        throw NotTga();
}

// File pixels hold blue, green, red and, at four bytes, alpha; the target takes red first.
// Three-byte pixels become opaque. Two-byte pixels must go through Store16, because this reads at
// least three bytes.
void Store(unsigned char* target, const unsigned char* pixel, int bytesPerPixel)
{
    target[0] = pixel[2];
    target[1] = pixel[1];
    target[2] = pixel[0];
    target[3] = bytesPerPixel == 4 ? pixel[3] : 255;
}

// The two bytes form a low-byte-first word with five bits each for red, green and blue from bit 14
// down. Shifting left by 3 maps 31 to 248, not 255. The top bit is dropped and alpha is set to
// 255.
void Store16(unsigned char* target, const unsigned char* pixel)
{
    unsigned int word = pixel[0] | (pixel[1] << 8);
    target[0] = static_cast<unsigned char>(((word >> 10) & 31) << 3);
    target[1] = static_cast<unsigned char>(((word >> 5) & 31) << 3);
    target[2] = static_cast<unsigned char>((word & 31) << 3);
    target[3] = 255;
}

} // namespace

// Returns an RGBA8 bitmap with a reference for the caller. When it throws an Exception, the stream
// is back at its position on entry, so it can be read again from there.
Bitmap2D* TGALoader::DecodeTGA(IO::Stream* stream)
{
    int start = stream->GetPosition();
    try
    {
        unsigned char header[18];
        ReadExactly(stream, header, 18);
        int idLength = header[0];
        int colorMapType = header[1];
        int imageType = header[2];
        int width = header[12] | (header[13] << 8);
        int height = header[14] | (header[15] << 8);
        int depth = header[16];
        if (colorMapType != 0 || (imageType != 2 && imageType != 10) || width == 0 || height == 0)
            throw NotTga();
        bool runLength = imageType == 10;
        // 16 bits is taken only for raw data, since the run-length branch below writes through
        // Store.
        if (depth != 24 && depth != 32 && (runLength || depth != 16))
        {
            stream->Seek(IO::SeekOriginBegin, start);
            throw Exception("Unsupported pixel format");
        }
        int bytesPerPixel = depth / 8;
        // Two 16-bit sizes can multiply past a 32-bit int: 65535 x 65535 is 4294836225.
        int64_t pixelCount = static_cast<int64_t>(width) * height;

        // The least data the pixels can take: every pixel for raw data, one full packet per 128 pixels
        // for run-length data.
        int64_t remaining = static_cast<int64_t>(stream->GetLength()) - stream->GetPosition() - idLength;
        // A 300-pixel, 24-bit run-length picture needs at least 3 packets of 4 bytes, so 12 bytes,
        // where raw data needs 900.
        int64_t least =
            runLength ? (pixelCount + 127) / 128 * (1 + bytesPerPixel) : pixelCount * bytesPerPixel;
        // Tested before the bitmap is allocated, so a header that claims more than the stream can
        // hold costs no memory.
        if (remaining < least)
            throw NotTga();
        if (idLength > 0)
            stream->Seek(IO::SeekOriginCurrent, idLength);

        Managed<Bitmap2D> bitmap(new Bitmap2D(width, height, Graphics::PixelFormatRGBA8));
        unsigned char* target = bitmap->GetData();
        if (!runLength)
        {
            int rowBytes = width * bytesPerPixel;
            unsigned char* row = new unsigned char[rowBytes];
            try
            {
                for (int y = 0; y < height; ++y)
                {
                    ReadExactly(stream, row, rowBytes);
                    unsigned char* out = target + static_cast<size_t>(y) * width * 4;
                    for (int x = 0; x < width; ++x)
                    {
                        if (bytesPerPixel == 2)
                            Store16(out + x * 4, row + x * 2);
                        else
                            Store(out + x * 4, row + x * bytesPerPixel, bytesPerPixel);
                    }
                }
            }
            catch (...)
            {
                delete[] row;
                throw;
            }
            delete[] row;
        }
        else
        {
            int64_t stored = 0;
            while (stored < pixelCount)
            {
                unsigned char packet;
                ReadExactly(stream, &packet, 1);
                // 0 to 127 announces 1 to 128 separate pixels, 128 to 255 one pixel repeated 1 to
                // 128 times: 130 gives 3 copies.
                int64_t count = packet < 128 ? packet + 1 : packet - 127;
                // The last packet may run beyond the picture; the cut keeps the writes inside the
                // bitmap.
                if (count > pixelCount - stored)
                    count = pixelCount - stored;
                unsigned char pixel[4];
                if (packet >= 128)
                {
                    ReadExactly(stream, pixel, bytesPerPixel);
                    for (int64_t i = 0; i < count; ++i, ++stored)
                        Store(target + stored * 4, pixel, bytesPerPixel);
                }
                else
                {
                    for (int64_t i = 0; i < count; ++i, ++stored)
                    {
                        ReadExactly(stream, pixel, bytesPerPixel);
                        Store(target + stored * 4, pixel, bytesPerPixel);
                    }
                }
            }
        }
        Bitmap2D* result = bitmap.Get();
        // Managed drops its reference on return, so the caller's own is taken first.
        result->AddRef();
        return result;
    }
    catch (NotTga&)
    {
        // NotTga does not derive from Exception, so this handler rewinds and turns it into one.
        stream->Seek(IO::SeekOriginBegin, start);
        throw Exception("Not a TGA file");
    }
    catch (Exception&)
    {
        stream->Seek(IO::SeekOriginBegin, start);
        throw;
    }
}

Object* TGALoader::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    return LoadBitmap(descriptor, proxy, DecodeTGA);
}

void TGALoader::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeBitmap2D);
}

String TGALoader::GetName()
{
    return String("TGALoader");
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
