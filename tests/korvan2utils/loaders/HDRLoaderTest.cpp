// Radiance decoding on files of our own writer: literal and repeated runs, the header rules and the
// refusals of damaged files.
#include "korvan2utils/loaders/HDRLoader.h"

#include "ImageFixtures.h"
#include "korvan/core/Managed.h"

#include <gtest/gtest.h>

using namespace KorvanTest;
using Korvan::Utils::Loaders::HDRLoader;

namespace
{

// Returns the message of the exception DecodeHDR throws, or an empty string if the file decodes,
// so a file wrongly accepted fails the caller's comparison. When position is given, it receives
// where the stream stands after the attempt.
std::string Refusal(const Bytes& file, int* position = nullptr)
{
    // The two bytes in front put the start of the file at position 2, so a decoder that goes back
    // to 0 instead of to where it began is noticed.
    Bytes prefix = {'a', 'b'};
    Managed<IO::Stream> stream(MakeStream(Join(prefix, file)));
    stream->Seek(IO::SeekOriginBegin, 2);
    std::string message;
    try
    {
        Managed<Bitmap2D> bitmap(HDRLoader::DecodeHDR(stream.Get()));
    }
    catch (Exception& e)
    {
        message = e.GetMessage().GetCString();
    }
    if (position)
        *position = stream->GetPosition();
    return message;
}

// Two scanlines of three pixels: the first with distinct bytes (literal runs), the second all equal
// (repeats).
std::vector<Bytes> Scanlines()
{
    // WriteHdr makes one run of each component: 3 then 1 4 7 for the first scanline's first
    // component, 131 then 9 for each of the second's. The fourth component's literals 130, 131 and
    // 132 would pass for repeat counts if a decoder lost its place in the run.
    return {{1, 2, 3, 130, 4, 5, 6, 131, 7, 8, 9, 132}, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}};
}

} // namespace

TEST(HDRLoader, KeepsTheRGBEBytesTopScanlineFirst)
{
    for (const char* header :
         {"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n",
          "#?RADIANCE\n# made by the test\nEXPOSURE=1.0\nFORMAT=32-bit_rle_rgbe\n\n", "#?RADIANCE\n\n"})
    {
        SCOPED_TRACE(header);
        Bytes file = WriteHdr(3, 2, Scanlines(), header);
        Managed<IO::Stream> stream(MakeStream(file));
        Managed<Bitmap2D> bitmap(HDRLoader::DecodeHDR(stream.Get()));
        ASSERT_EQ(3, bitmap->GetWidth());
        ASSERT_EQ(2, bitmap->GetHeight());
        EXPECT_EQ(0, std::memcmp(bitmap->GetData(), Scanlines()[0].data(), 12));
        EXPECT_EQ(0, std::memcmp(bitmap->GetData() + 12, Scanlines()[1].data(), 12));
        EXPECT_EQ(static_cast<int>(file.size()), stream->GetPosition());
    }
}

TEST(HDRLoader, RefusesOtherFilesAndDamagedOnes)
{
    Bytes good = WriteHdr(3, 2, Scanlines());
    // The test above decodes a header without a FORMAT line, so the cases built on this one are
    // refused for their size line or missing data.
    std::string head = "#?RADIANCE\n\n";
    auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    Bytes overlong = good;
    overlong[overlong.size() - 2] = 128 + 3 + 1; // the last repeat passes the end of its scanline
    struct Case
    {
        const char* name;
        Bytes file;
        const char* message;
        // False means the position is not checked, not that it must have moved.
        bool positionRestored;
    } cases[] = {
        {"png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, "Not a valid #?RADIANCE HDR file", true},
        {"carriage returns", text("#?RADIANCE\r\n\r\n-Y 1 +X 1\r\n"), "Not a valid #?RADIANCE HDR file",
         true},
        {"signature only, no line end", text("#?RADIANCE"), "Not a valid #?RADIANCE HDR file", true},
        {"empty", {}, "Not a valid #?RADIANCE HDR file", true},
        {"xyze", text("#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 1\n"),
         "RADIANCE format not supported (must be 32-bit_rle_rgbe)", false},
        {"+Y", text(head + "+Y 1 +X 1\n"), "RADIANCE file corrupt", false},
        {"three pieces", text(head + "-Y 1 +X\n"), "RADIANCE file corrupt", false},
        {"zero width", text(head + "-Y 1 +X 0\n"), "RADIANCE file corrupt", false},
        {"huge size, no data", text(head + "-Y 30000 +X 30000\n"), "RADIANCE file corrupt", false},
        {"run past the scanline", overlong, "RADIANCE file corrupt", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int position = -1;
        EXPECT_EQ(c.message, Refusal(c.file, &position));
        if (c.positionRestored)
        {
            EXPECT_EQ(2, position);
        }
    }

    // Data that ends inside a scanline fails with the stream's own end-of-data message.
    Bytes cut(good.begin(), good.end() - 5);
    // The last scanline takes 12 bytes, 2 2 0 3 and four pairs of 131 9. Without the final five it
    // stops after the second pair's 131, with no value to repeat.
    EXPECT_NE("", Refusal(cut));
}
