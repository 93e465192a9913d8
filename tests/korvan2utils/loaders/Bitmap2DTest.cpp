// Bitmap2D: formats and sizes, premultiplication, turns and the clipped rectangle copies.
#include "korvan2utils/loaders/Bitmap2D.h"

#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils;

namespace
{
using KorvanTest::MessageOf;
using KorvanTest::NoException;

// A width x height RGBA8 bitmap whose pixel at (x, memory row y) is (x, y, tag, 255).
Bitmap2D* Numbered(int width, int height, int tag = 0)
{
    // The caller owns the returned bitmap; the tests put it straight into a Managed.
    Bitmap2D* bitmap = new Bitmap2D(width, height, Graphics::PixelFormatRGBA8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Rows are packed without padding, so pixel (1, 2) of a 4 x 4 bitmap starts at byte (2
            // * 4 + 1) * 4 = 36.
            unsigned char* p = bitmap->GetData() + (y * width + x) * 4;
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = static_cast<unsigned char>(tag);
            p[3] = 255;
        }
    return bitmap;
}

// For bitmaps of four bytes per pixel only; with Luminance8 the offset would run past the block.
// The values are returned as int so that a failed comparison prints numbers and not characters.
std::vector<int> Pixel(const Bitmap2D* bitmap, int x, int y)
{
    const unsigned char* p = bitmap->GetData() + (y * bitmap->GetWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST(Bitmap2D, FormatsGiveTheirPixelSizesAndOthersAreRefused)
{
    EXPECT_EQ(4, Bitmap2D::GetBytesPerPixel(Graphics::PixelFormatRGBA8));
    EXPECT_EQ(16, Bitmap2D::GetBytesPerPixel(Graphics::PixelFormatRGBA32F));
    EXPECT_EQ(1, Bitmap2D::GetBytesPerPixel(Graphics::PixelFormatLuminance8));
    for (Graphics::PixelFormat format :
         {Graphics::PixelFormatR16F, Graphics::PixelFormatDepth24Stencil8, Graphics::PixelFormatDXT1})
        EXPECT_EQ("Unknown pixel format", MessageOf([&] { Bitmap2D bitmap(2, 2, format); }));

    // Width and height differ, so exchanged dimensions would show.
    Managed<Bitmap2D> bitmap(new Bitmap2D(3, 2, Graphics::PixelFormatLuminance8));
    EXPECT_EQ(3, bitmap->GetSize().x);
    EXPECT_EQ(2, bitmap->GetSize().y);
    EXPECT_EQ(Graphics::PixelFormatLuminance8, bitmap->GetPixelFormat());
}

TEST(Bitmap2D, SizesWhoseBlockDoesNotFitAreRefusedBeforeAllocating)
{
    // The products show why the size cannot be computed in 32 bits: 65536 * 65536 is 2^32 and
    // would wrap to 0, and INT_MAX * 2 would wrap to -2. The last accepted size below, 2^14 * 2^14
    // * 4 = 2^30, still fits an int.
    EXPECT_NE(NoException, MessageOf([] { Bitmap2D bitmap(65536, 65536, Graphics::PixelFormatRGBA8); }));
    EXPECT_NE(NoException, MessageOf([] { Bitmap2D bitmap(INT_MAX, 2, Graphics::PixelFormatLuminance8); }));
    EXPECT_NE(NoException, MessageOf([] { Bitmap2D bitmap(-1, 4, Graphics::PixelFormatRGBA8); }));
    EXPECT_EQ(1 << 30, Bitmap2D::GetBlockSize(1 << 14, 1 << 14, 4));
}

TEST(Bitmap2D, PremultiplyDividesBy256AndNeedsRGBA8)
{
    Managed<Bitmap2D> bitmap(new Bitmap2D(2, 1, Graphics::PixelFormatRGBA8));
    // The product is shifted down by 8 and not divided by 255: 255 * 128 gives 127, 128 * 128
    // gives 64. Even an opaque pixel loses a step, since 255 * 255 / 256 is 254. Alpha keeps its
    // value.
    const unsigned char pixels[8] = {255, 128, 0, 128, 255, 255, 255, 255};
    std::memcpy(bitmap->GetData(), pixels, 8);
    bitmap->PremultiplyAlpha();
    EXPECT_EQ((std::vector<int>{127, 64, 0, 128}), Pixel(bitmap.Get(), 0, 0));
    EXPECT_EQ((std::vector<int>{254, 254, 254, 255}), Pixel(bitmap.Get(), 1, 0));

    Managed<Bitmap2D> grey(new Bitmap2D(1, 1, Graphics::PixelFormatLuminance8));
    EXPECT_EQ("Bitmap2D::PremultiplyAlpha(): Pixel format unsupported.",
              MessageOf([&] { grey->PremultiplyAlpha(); }));
}

TEST(Bitmap2D, TurnsPlaceEveryPixelByTheTable)
{
    // A 3 x 2 source: each pixel names its own column and row, so the target place can be checked.
    Managed<Bitmap2D> source(Numbered(3, 2));
    for (int angle = 1; angle <= 3; ++angle)
    {
        Managed<Bitmap2D> turned(source->CreateRotated(angle));
        // The angle is a code, not a count of quarter turns: 1 and 2 are the two quarter turns,
        // which exchange width and height, and 3 is the half turn.
        bool swap = angle != 3;
        ASSERT_EQ(swap ? 2 : 3, turned->GetWidth());
        ASSERT_EQ(swap ? 3 : 2, turned->GetHeight());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
            {
                // Here 2 is the last source column and 1 the last source row. Source pixel (2, 0)
                // goes to (0, 0) for angle 1, to (1, 2) for angle 2 and to (0, 1) for angle 3.
                int tx = angle == 1 ? y : angle == 2 ? 1 - y : 2 - x;
                int ty = angle == 1 ? 2 - x : angle == 2 ? x : 1 - y;
                EXPECT_EQ((std::vector<int>{x, y, 0, 255}), Pixel(turned.Get(), tx, ty)) << "angle " << angle;
            }
    }
    // No turn at all is refused here as well, although CopyTransformed accepts angle 0.
    EXPECT_EQ("Invalid RotateAngle", MessageOf([&] { Managed<Bitmap2D> b(source->CreateRotated(0)); }));
    EXPECT_EQ("Invalid RotateAngle", MessageOf([&] { Managed<Bitmap2D> b(source->CreateRotated(4)); }));

    // Rotate changes the bitmap in place, dimensions included, so the old pixel offsets no longer
    // apply afterwards. The pixel that was at (2, 0) is now first.
    source->Rotate(1);
    EXPECT_EQ(2, source->GetWidth());
    EXPECT_EQ(3, source->GetHeight());
    EXPECT_EQ((std::vector<int>{2, 0, 0, 255}), Pixel(source.Get(), 0, 0));
}

TEST(Bitmap2D, CopyCountsRowsFromTheEndAndClipsAtTheEdges)
{
    // The tags 7 and 1 in the third byte tell copied pixels from those the target had before.
    Managed<Bitmap2D> source(Numbered(4, 4, 7));
    // y 0 with height 1 is the last memory row of both bitmaps.
    Managed<Bitmap2D> target(Numbered(4, 4, 1));
    target->Copy(source.Get(), 0, 0, 0, 0, 4, 1);
    // The memory row is height - y - rows, here 4 - 0 - 1 = 3.
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ((std::vector<int>{x, 3, 7, 255}), Pixel(target.Get(), x, 3));
    EXPECT_EQ((std::vector<int>{0, 2, 1, 255}), Pixel(target.Get(), 0, 2));

    // A negative x moves the rectangle to column 0 with its full width; the right edge clips it.
    Managed<Bitmap2D> moved(Numbered(4, 4, 1));
    // The first pair of coordinates is the corner in the source, the second the corner in the
    // target. Source column 0 lands in target column 1, and of the four columns only three fit, so
    // target column 3 holds source column 2.
    moved->Copy(source.Get(), -5, 0, 1, 0, 4, 1);
    EXPECT_EQ((std::vector<int>{0, 3, 1, 255}), Pixel(moved.Get(), 0, 3));
    EXPECT_EQ((std::vector<int>{0, 3, 7, 255}), Pixel(moved.Get(), 1, 3));
    EXPECT_EQ((std::vector<int>{2, 3, 7, 255}), Pixel(moved.Get(), 3, 3));

    // Nothing inside: nothing written.
    Managed<Bitmap2D> untouched(Numbered(4, 4, 1));
    // Source column 4 is just past the last one, which leaves a width of zero.
    untouched->Copy(source.Get(), 4, 0, 0, 0, 2, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ((std::vector<int>{x, y, 1, 255}), Pixel(untouched.Get(), x, y));

    Managed<Bitmap2D> grey(new Bitmap2D(4, 4, Graphics::PixelFormatLuminance8));
    EXPECT_EQ("Bitmap2D::Copy(): Source and Target has different pixel formats",
              MessageOf([&] { grey->Copy(source.Get(), 0, 0, 0, 0, 1, 1); }));
}

TEST(Bitmap2D, CopyTransformedTurnsConvertsAndPremultiplies)
{
    // A 2 x 1 source A, B turned by angle 1 into a 1 x 2 corner of a 3 x 3 target at (0, 0): its
    // rectangle is memory rows 1 and 2; B lands in row 1, A in row 2.
    Managed<Bitmap2D> source(Numbered(2, 1, 9));
    Managed<Bitmap2D> target(Numbered(3, 3, 0));
    // Angle 1 takes source (x, 0) to row 1 - x of the turned block, so B comes out above A. The
    // pixel checked in column 1 shows that the block is one column wide and not two.
    target->CopyTransformed(source.Get(), 0, 0, 0, 0, 2, 1, ComponentsRGBA, 1, false);
    EXPECT_EQ((std::vector<int>{1, 0, 9, 255}), Pixel(target.Get(), 0, 1));
    EXPECT_EQ((std::vector<int>{0, 0, 9, 255}), Pixel(target.Get(), 0, 2));
    EXPECT_EQ((std::vector<int>{1, 1, 0, 255}), Pixel(target.Get(), 1, 1));

    Managed<Bitmap2D> mask(new Bitmap2D(1, 1, Graphics::PixelFormatLuminance8));
    mask->GetData()[0] = 0x80;
    for (bool premultiply : {false, true})
    {
        Managed<Bitmap2D> glyph(new Bitmap2D(1, 1, Graphics::PixelFormatRGBA8));
        // Components111R writes 255 to the three colours and the mask's value to alpha, which
        // turns a grey mask into a white glyph of varying opacity.
        glyph->CopyTransformed(mask.Get(), 0, 0, 0, 0, 1, 1, Components111R, 0, premultiply);
        // (255 x 128) >> 8 is 127.
        int c = premultiply ? 127 : 255;
        EXPECT_EQ((std::vector<int>{c, c, c, 128}), Pixel(glyph.Get(), 0, 0));
    }
}

TEST(Bitmap2D, CopyTransformedChecksEverythingBeforeWriting)
{
    Managed<Bitmap2D> rgba(Numbered(2, 2, 3));
    Managed<Bitmap2D> grey(new Bitmap2D(2, 2, Graphics::PixelFormatLuminance8));
    // The order of the checks is fixed too: components 7 is invalid in the first row as well, but
    // the angle is reported. The same bitmap may be source and target.
    struct Case
    {
        Bitmap2D* target;
        Bitmap2D* source;
        int components;
        int angle;
        const char* message;
    } cases[] = {
        {rgba.Get(), rgba.Get(), 7, 5, "Invalid RotateAngle"},
        {rgba.Get(), rgba.Get(), 7, 0, "Invalid Components"},
        {grey.Get(), rgba.Get(), ComponentsRGBA, 0, "ComponentsRGBA: Target BPP must be 4"},
        {rgba.Get(), grey.Get(), ComponentsRGBA, 0, "ComponentsRGBA: Source BPP must be 4"},
        {grey.Get(), grey.Get(), Components111R, 0, "Components111R: Target BPP must be 4"},
    };
    for (const Case& c : cases)
    {
        // A fresh bitmap with the original contents is the reference for all 2 * 2 * 4 = 16 bytes.
        // Premultiplying is on, so even a copy of rgba onto itself would show: the tag 3 would
        // become 3 * 255 / 256 = 2.
        Managed<Bitmap2D> before(Numbered(2, 2, 3));
        EXPECT_EQ(
            c.message,
            MessageOf(
                [&] { c.target->CopyTransformed(c.source, 0, 0, 0, 0, 2, 2, c.components, c.angle, true); }));
        EXPECT_EQ(0, std::memcmp(before->GetData(), rgba->GetData(), 16));
    }
}
