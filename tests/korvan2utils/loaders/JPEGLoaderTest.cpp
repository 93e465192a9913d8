// JPEG decoding on pictures made with libjpeg's compressor: colour, grey, cut short, and what is refused.
#include "korvan2utils/loaders/JPEGLoader.h"

#include "ImageFixtures.h"
#include "korvan/core/Managed.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace KorvanTest;
using Korvan::Utils::Loaders::JPEGLoader;

namespace
{

// 16 x 16, the top half red, the bottom half blue, in the given number of components.
Bytes TwoBands(int components)
{
    std::vector<Bytes> rows;
    for (int y = 0; y < 16; ++y)
    {
        Bytes row;
        for (int x = 0; x < 16; ++x)
        {
            // The colour changes between rows 7 and 8, on the edge of JPEG's 8 x 8 blocks, which
            // keeps the bands from blurring into each other within a brightness block. Four
            // components get the same bytes everywhere, as that picture is only made to be
            // refused.
            if (components == 1)
                row.push_back(y < 8 ? 200 : 40);
            else if (components == 3)
                row.insert(row.end(),
                           {(unsigned char)(y < 8 ? 255 : 0), 0, (unsigned char)(y < 8 ? 0 : 255)});
            else
                row.insert(row.end(), {10, 20, 30, 40});
        }
        rows.push_back(row);
    }
    return WriteJpeg(16, 16, components, rows);
}

void ExpectNear(const std::vector<int>& expected, const std::vector<int>& actual)
{
    // The sizes must match before the loop indexes both vectors. A failure here leaves only this
    // helper, and the calling test goes on.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], actual[i], 6) << "byte " << i;
}

} // namespace

TEST(JPEGLoader, DecodesColourAndGreyBottomRowFirst)
{
    struct Case
    {
        int components;
        // Top and bottom are those of the picture as written, not of the bitmap's memory.
        std::vector<int> top;
        std::vector<int> bottom;
    } cases[] = {
        {3, {255, 0, 0, 255}, {0, 0, 255, 255}},
        {1, {200, 200, 200, 255}, {40, 40, 40, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.components);
        Bytes file = TwoBands(c.components);
        Managed<IO::Stream> stream(MakeStream(file));
        Managed<Bitmap2D> bitmap(JPEGLoader::DecodeJPEG(stream.Get()));
        ASSERT_EQ(16, bitmap->GetWidth());
        ASSERT_EQ(16, bitmap->GetHeight());
        // Memory row 0 is the picture's bottom row, and row 15 its top one. Both lie well away
        // from the colour change, where lossy coding shows most.
        ExpectNear(c.bottom, PixelAt(bitmap.Get(), 3, 0));
        ExpectNear(c.top, PixelAt(bitmap.Get(), 3, 15));
        EXPECT_EQ(static_cast<int>(file.size()), stream->GetPosition());
    }
}

TEST(JPEGLoader, AFileCutShortStillGivesTheWholePicture)
{
    // Cut in the middle of the entropy-coded data that follows the start-of-scan marker.
    Bytes file = TwoBands(3);
    size_t scan = 0;
    // An FF inside entropy-coded data is followed by 00 or a restart marker, so those bytes cannot
    // be taken for the start of scan FF DA.
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA)
            scan = i;
    // Zero can only mean that no marker was found, since a JPEG begins with FF D8.
    ASSERT_GT(scan, 0u);
    // Keeps everything before the marker and half of what follows: with the marker at 600 in a
    // file of 700 bytes, 650 remain.
    file.resize(scan + (file.size() - scan) / 2);
    Managed<IO::Stream> stream(MakeStream(file));
    Managed<Bitmap2D> bitmap(JPEGLoader::DecodeJPEG(stream.Get()));
    // Only the size is checked, as the pixels past the cut are not those of the original picture.
    EXPECT_EQ(16, bitmap->GetWidth());
    EXPECT_EQ(16, bitmap->GetHeight());
}

TEST(JPEGLoader, RefusesWhatItCannotDecodeWithTheStreamBackWhereItWas)
{
    Bytes prefix = {1, 2};
    Bytes good = TwoBands(3);
    struct Case
    {
        const char* name;
        Bytes file;
    } cases[] = {
        {"four components", TwoBands(4)},
        {"header only", Bytes(good.begin(), good.begin() + 2)},
        {"empty", {}},
        {"png signature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Managed<IO::Stream> stream(MakeStream(Join(prefix, c.file)));
        // Decoding starts behind the prefix, so a return to 2 differs from a plain rewind to 0.
        stream->Seek(IO::SeekOriginBegin, 2);
        std::string message;
        try
        {
            Managed<Bitmap2D> bitmap(JPEGLoader::DecodeJPEG(stream.Get()));
        }
        catch (Exception& e)
        {
            message = e.GetMessage().GetCString();
        }
        // The message stays empty if decoding succeeds, so an accepted file fails here too.
        EXPECT_EQ("Not a JPG file", message);
        EXPECT_EQ(2, stream->GetPosition());
    }
}
