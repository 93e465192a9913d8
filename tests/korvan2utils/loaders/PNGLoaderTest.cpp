// PNG decoding on pictures made with libpng's writer: every colour type the transforms turn into RGB or
// RGBA, the refused grey forms, and damaged files.
#include "korvan2utils/loaders/PNGLoader.h"

#include "ImageFixtures.h"
#include "korvan/core/Managed.h"
#include "korvan/io/BufferStream.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace KorvanTest;
using Korvan::Utils::Loaders::PNGLoader;

namespace
{

// 2 x 2: red above blue in RGB.
PngPicture RedOverBlue()
{
    // Rows are listed from the top, three bytes a pixel, so a row of two pixels has six bytes.
    return {2, 2, PNG_COLOR_TYPE_RGB, 8, false, {{255, 0, 0, 255, 0, 0}, {0, 0, 255, 0, 0, 255}}, {}, {}};
}

} // namespace

TEST(PNGLoader, DecodesEveryColourFormToRGBABottomRowFirst)
{
    struct Case
    {
        const char* name;
        PngPicture picture;
        std::vector<int> top;    // first pixel of the picture's top row
        std::vector<int> bottom; // first pixel of the bottom row
    };
    // Packed samples start at the high bits. In the 2-bit palette 0x90 holds the indices 2, 1, 0,
    // so the first pixel is the third colour. For 1-bit grey 0x80 starts with 1, which widens to
    // 255, and 0x7F starts with 0. For 4-bit grey 0x5F starts with 5, widened to 5 * 17 = 85, and
    // since 5 is the transparent key its alpha is 0. Of 16-bit channels the high byte stays:
    // 0x1234 becomes 0x12. Palette entries take their alpha from the second list, and 255 is
    // expected where a picture has no transparency.
    std::vector<Case> cases = {
        {"rgb", RedOverBlue(), {255, 0, 0, 255}, {0, 0, 255, 255}},
        {"rgba",
         {2,
          2,
          PNG_COLOR_TYPE_RGB_ALPHA,
          8,
          false,
          {{1, 2, 3, 4, 0, 0, 0, 0}, {5, 6, 7, 8, 0, 0, 0, 0}},
          {},
          {}},
         {1, 2, 3, 4},
         {5, 6, 7, 8}},
        {"palette with transparency",
         {2, 2, PNG_COLOR_TYPE_PALETTE, 8, false, {{0, 1}, {1, 0}}, {{10, 20, 30}, {40, 50, 60}}, {77, 255}},
         {10, 20, 30, 77},
         {40, 50, 60, 255}},
        {"palette of 2 bits",
         {3, 2, PNG_COLOR_TYPE_PALETTE, 2, false, {{0x90}, {0x00}}, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {}},
         {3, 3, 3, 255},
         {1, 1, 1, 255}},
        {"grey of 1 bit",
         {8, 2, PNG_COLOR_TYPE_GRAY, 1, false, {{0x80}, {0x7F}}, {}, {}},
         {255, 255, 255, 255},
         {0, 0, 0, 255}},
        {"grey of 4 bits with a transparent key",
         {2, 2, PNG_COLOR_TYPE_GRAY, 4, false, {{0x5F}, {0xF5}}, {}, {}, true, 5},
         {85, 85, 85, 0},
         {255, 255, 255, 255}},
        {"rgb of 16 bits",
         {1,
          2,
          PNG_COLOR_TYPE_RGB,
          16,
          false,
          {{0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF}, {0, 0, 0, 0, 0, 0}},
          {},
          {}},
         {0x12, 0xAB, 0xFF, 255},
         {0, 0, 0, 255}},
        {"interlaced",
         {2, 2, PNG_COLOR_TYPE_RGB, 8, true, RedOverBlue().rows, {}, {}},
         {255, 0, 0, 255},
         {0, 0, 255, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes file = WritePng(c.picture);
        // Stops here when the fixture's writer produced nothing, so that the decoder is not blamed
        // for it.
        ASSERT_FALSE(file.empty());
        Managed<IO::Stream> stream(MakeStream(file));
        Managed<Bitmap2D> bitmap(PNGLoader::DecodePNG(stream.Get()));
        EXPECT_EQ(c.picture.width, bitmap->GetWidth());
        EXPECT_EQ(c.picture.height, bitmap->GetHeight());
        EXPECT_EQ(Graphics::PixelFormatRGBA8, bitmap->GetPixelFormat());
        // Memory row 0 is the bottom of the picture, so the expected top pixel is found in the
        // last row.
        EXPECT_EQ(c.bottom, PixelAt(bitmap.Get(), 0, 0));
        EXPECT_EQ(c.top, PixelAt(bitmap.Get(), 0, bitmap->GetHeight() - 1));
    }
}

TEST(PNGLoader, LargerPictureMatchesItsRowsExactly)
{
    // Odd dimensions, interlacing and an alpha channel together, so that misplaced rows or row
    // padding would show.
    PngPicture picture{37, 23, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, {}, {}, {}};
    for (int y = 0; y < picture.height; ++y)
    {
        Bytes row;
        // The channels are x, y, x * y and x + y. The product reaches 36 * 22 = 792 and is cut to
        // its low eight bits; x and y by themselves still make each pixel unique.
        for (int x = 0; x < picture.width; ++x)
            row.insert(row.end(),
                       {(unsigned char)x, (unsigned char)y, (unsigned char)(x * y), (unsigned char)(x + y)});
        picture.rows.push_back(row);
    }
    Managed<IO::Stream> stream(MakeStream(WritePng(picture)));
    Managed<Bitmap2D> bitmap(PNGLoader::DecodePNG(stream.Get()));
    // Picture row y lies at height - 1 - y in memory, 37 * 4 = 148 bytes a row with no gap between
    // rows: row 0 starts at 22 * 148 = 3256.
    for (int y = 0; y < picture.height; ++y)
        ASSERT_EQ(0, std::memcmp(picture.rows[y].data(),
                                 bitmap->GetData() + (picture.height - 1 - y) * 37 * 4, 37 * 4))
            << "row " << y;
    // The decoder must read the file through to its last byte and leave the stream there.
    EXPECT_EQ(stream->GetLength(), stream->GetPosition());
}

TEST(PNGLoader, GreyFormsAreRefusedAndDamageIsNotAPngWithTheStreamBackWhereItWas)
{
    Bytes good = WritePng(RedOverBlue());
    // The closing chunk of a PNG takes 12 bytes, so cutting 20 also damages the chunk before it.
    Bytes truncated(good.begin(), good.begin() + good.size() - 20);
    Bytes corrupt = good;
    corrupt[40] ^= 0x55; // inside the picture data: its checksum no longer matches
    Bytes prefix = {'x', 'y', 'z'};
    // Two kinds of refusal with different messages: an intact file in a grey form that is not
    // supported, and data that is no complete PNG. The bytes 1, 2 serve as two 8-bit pixels, one
    // 16-bit pixel, and one grey value with its alpha.
    struct Case
    {
        const char* name;
        Bytes file;
        const char* message;
    } cases[] = {
        {"grey", WritePng({2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {{1, 2}}, {}, {}}),
         "Unsupported PNG pixel format"},
        {"grey of 16 bits", WritePng({1, 1, PNG_COLOR_TYPE_GRAY, 16, false, {{1, 2}}, {}, {}}),
         "Unsupported PNG pixel format"},
        {"grey with alpha", WritePng({1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {{1, 2}}, {}, {}}),
         "Unsupported PNG pixel format"},
        {"truncated", truncated, "Not a PNG file"},
        {"corrupt", corrupt, "Not a PNG file"},
        {"empty", {}, "Not a PNG file"},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n', 0, 0, 0, 0}, "Not a PNG file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The picture starts behind three other bytes: the decoder must come back to 3, not to 0.
        Managed<IO::Stream> stream(MakeStream(Join(prefix, c.file)));
        stream->Seek(IO::SeekOriginBegin, 3);
        // Stays empty if the decoder accepts the file, which then fails the comparison with the
        // expected message.
        std::string message;
        try
        {
            Managed<Bitmap2D> bitmap(PNGLoader::DecodePNG(stream.Get()));
        }
        catch (Exception& e)
        {
            message = e.GetMessage().GetCString();
        }
        EXPECT_EQ(c.message, message);
        // Holds for the unsupported grey forms as well as for the damaged files.
        EXPECT_EQ(3, stream->GetPosition());
    }
}

namespace
{
// A picture in memory whose reads throw once they would go past a given byte.
class FailingStream : public Korvan::Utils::BufferStream
{
public:
    FailingStream(Buffer* buffer, int failFrom) : Korvan::Utils::BufferStream(buffer), failFrom(failFrom) {}
    int Read(void* buffer, int size, int count) override
    {
        // Throws before any byte is delivered if the read would end past failFrom; one that ends
        // exactly there succeeds. With failFrom 8 the 8-byte signature can still be read, with 4
        // it cannot.
        if (GetPosition() + size * count > failFrom)
            throw Exception("Unable to read from the stream");
        return Korvan::Utils::BufferStream::Read(buffer, size, count);
    }

private:
    int failFrom;
};
} // namespace

// The stream's exception must not unwind through libpng: wherever the read fails (the signature, the
// header, the picture data, its end), the decoder reports a damaged file and returns the stream to where
// the picture began.
TEST(PNGLoader, AStreamThatThrowsIsADamagedFile)
{
    const Bytes file = WritePng(RedOverBlue());
    const int size = static_cast<int>(file.size());
    // The values follow the layout of a PNG: the signature ends at 8 and the header chunk at 33,
    // the closing chunk begins at size - 12, and size - 1 withholds just the last byte.
    for (int failFrom : {0, 4, 8, 20, 33, size / 2, size - 12, size - 1})
    {
        SCOPED_TRACE(failFrom);
        Buffer* buffer = new Buffer(size);
        std::memcpy(buffer->GetData(), file.data(), file.size());
        Managed<IO::Stream> stream(new FailingStream(buffer, failFrom));
        // The stream still reads from the buffer after this, so it must hold a reference of its
        // own.
        buffer->Release();
        std::string message;
        try
        {
            Managed<Bitmap2D> bitmap(PNGLoader::DecodePNG(stream.Get()));
        }
        catch (Exception& e)
        {
            message = e.GetMessage().GetCString();
        }
        // The text of the stream's own exception is not passed on; the caller sees the same
        // message as for a damaged file.
        EXPECT_EQ("Not a PNG file", message);
        EXPECT_EQ(0, stream->GetPosition());
    }
    // Given the whole picture, the same stream decodes it.
    Buffer* buffer = new Buffer(size);
    std::memcpy(buffer->GetData(), file.data(), file.size());
    // With failFrom equal to the size, no read inside the picture can throw. This shows that the
    // failures above come from the limit and not from the stream class.
    Managed<IO::Stream> whole(new FailingStream(buffer, size));
    buffer->Release();
    Managed<Bitmap2D> bitmap(PNGLoader::DecodePNG(whole.Get()));
    EXPECT_EQ(2, bitmap->GetWidth());
}
