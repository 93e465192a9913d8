// TGA decoding on files of our own writer: raw and run-length, 16, 24 and 32 bits, and the streams that
// are not TGA pictures at all, short ones included.
#include "korvan2utils/loaders/TGALoader.h"

#include "ImageFixtures.h"
#include "korvan/core/Managed.h"

#include <gtest/gtest.h>

using namespace KorvanTest;
using Korvan::Utils::Loaders::TGALoader;

namespace
{

// Runs the decoder on a stream that does not begin at the picture and reports both the error text
// and where the stream was left. If decoding succeeds, the bitmap is released and the text stays
// empty, which matches none of the expected messages.
std::string Refusal(const Bytes& file, int& position)
{
    // Four filler bytes move the picture to offset 4, so a decoder that rewinds to the start of
    // the stream can be told apart from one that returns to where it began.
    Bytes prefix = {9, 9, 9, 9};
    Managed<IO::Stream> stream(MakeStream(Join(prefix, file)));
    stream->Seek(IO::SeekOriginBegin, 4);
    std::string message;
    try
    {
        Managed<Bitmap2D> bitmap(TGALoader::DecodeTGA(stream.Get()));
    }
    catch (Exception& e)
    {
        message = e.GetMessage().GetCString();
    }
    // Read after the exception has been handled, because the position left behind by a refusal is
    // what matters.
    position = stream->GetPosition();
    return message;
}

} // namespace

TEST(TGALoader, DecodesRawAndRunLengthPicturesInFileRowOrder)
{
    // Blue, green, red (, alpha) in the file; red, green, blue, alpha in the bitmap.
    struct Case
    {
        const char* name;
        // In the run-length rows a packet byte of 128 or more repeats one pixel (value - 127)
        // times, so 130 means 3 copies and 129 means 2. A smaller byte announces value + 1
        // separate pixels, so 0 means 1 and 1 means 2.
        Bytes file;
        int width;
        int height;
        // For 16 bits the two bytes form a low-first number with five bits per channel: FF 7F is
        // 0x7FFF, all channels 31, and 31 * 8 = 248; 1F 00 is 0x001F, which sets blue alone. Alpha
        // is 255 where the file has none.
        std::vector<std::vector<int>> pixels; // in memory order
    } cases[] = {
        {"raw 24",
         Join(TgaHeader(2, 2, 1, 24, 3), {1, 2, 3, 4, 5, 6}),
         2,
         1,
         {{3, 2, 1, 255}, {6, 5, 4, 255}}},
        {"raw 32",
         Join(TgaHeader(2, 1, 2, 32), {1, 2, 3, 4, 5, 6, 7, 8}),
         1,
         2,
         {{3, 2, 1, 4}, {7, 6, 5, 8}}},
        {"raw 16",
         Join(TgaHeader(2, 2, 1, 16), {0xFF, 0x7F, 0x1F, 0x00}),
         2,
         1,
         {{248, 248, 248, 255}, {0, 0, 248, 255}}},
        // A run of 3 copies, then a raw packet of 2 pixels, the second of which would pass the last
        // pixel of a 2 x 2 picture and is cut there.
        {"run-length 24",
         Join(TgaHeader(10, 2, 2, 24), {130, 1, 2, 3, 1, 4, 5, 6, 7, 8, 9}),
         2,
         2,
         {{3, 2, 1, 255}, {3, 2, 1, 255}, {3, 2, 1, 255}, {6, 5, 4, 255}}},
        {"run-length 32",
         Join(TgaHeader(10, 3, 1, 32), {0, 1, 2, 3, 4, 129, 5, 6, 7, 8}),
         3,
         1,
         {{3, 2, 1, 4}, {7, 6, 5, 8}, {7, 6, 5, 8}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Managed<IO::Stream> stream(MakeStream(c.file));
        Managed<Bitmap2D> bitmap(TGALoader::DecodeTGA(stream.Get()));
        // Fatal, because the loop below turns indices into coordinates by this width and would
        // read outside a bitmap of another size.
        ASSERT_EQ(c.width, bitmap->GetWidth());
        ASSERT_EQ(c.height, bitmap->GetHeight());
        // Index 3 in a 2x2 picture becomes x = 3 % 2 = 1 and y = 3 / 2 = 1, so the first file row
        // is expected as row 0.
        for (size_t i = 0; i < c.pixels.size(); ++i)
            EXPECT_EQ(c.pixels[i],
                      PixelAt(bitmap.Get(), static_cast<int>(i) % c.width, static_cast<int>(i) / c.width))
                << "pixel " << i;
    }
}

TEST(TGALoader, TakesOnlyWhatATgaHeaderCanBeAndChecksEveryRead)
{
    // The second and third bytes of a TGA header give the colour map type and the image type. Here
    // they are 0xD8 and 0xFF, and in the PNG start 'P' and 'N', which fit neither field.
    Bytes jpegStart = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    Bytes pngStart = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                      'I',  'H', 'D', 'R', 0,    0,    0,    2,    0, 0, 0, 2};
    // A valid header, used below cut to 10 of its 18 bytes.
    Bytes header = TgaHeader(2, 1, 1, 24);
    struct Case
    {
        const char* name;
        Bytes file;
        // The short rows each lack something specific: 2x2 at 24 bits needs 12 bytes and has 9,
        // the run after packet byte 129 has one of its three colour bytes, and 65535 x 65535
        // pixels are announced with data for one.
        const char* message;
    } cases[] = {
        {"jpeg", jpegStart, "Not a TGA file"},
        {"png", pngStart, "Not a TGA file"},
        {"colour map", Join(TgaHeader(2, 1, 1, 24, 0, 1), {1, 2, 3}), "Not a TGA file"},
        {"colour-mapped type", Join(TgaHeader(1, 1, 1, 24), {1, 2, 3}), "Not a TGA file"},
        {"zero width", Join(TgaHeader(2, 0, 1, 24), {1, 2, 3}), "Not a TGA file"},
        {"short header", Bytes(header.begin(), header.begin() + 10), "Not a TGA file"},
        {"raw data short", Join(TgaHeader(2, 2, 2, 24), {1, 2, 3, 4, 5, 6, 7, 8, 9}), "Not a TGA file"},
        {"huge size, no data", Join(TgaHeader(2, 65535, 65535, 32), {1, 2, 3, 4}), "Not a TGA file"},
        {"run-length data short", Join(TgaHeader(10, 4, 1, 24), {0, 1, 2, 3}), "Not a TGA file"},
        {"run-length run short", Join(TgaHeader(10, 2, 1, 24), {0, 1, 2, 3, 129, 4}), "Not a TGA file"},
        {"depth 8", Join(TgaHeader(2, 1, 1, 8), {1}), "Unsupported pixel format"},
        {"run-length depth 16", Join(TgaHeader(10, 1, 1, 16), {128, 1, 2}), "Unsupported pixel format"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int position = -1;
        EXPECT_EQ(c.message, Refusal(c.file, position));
        // A refusal must put the stream back at the start of the picture, so that another decoder
        // could try the same bytes.
        EXPECT_EQ(4, position);
    }
}
