// The atlas packer: the packing of the edge cases, and over generated sets of bitmaps the padded tiles
// inside the atlas and apart, each tile read through its corners equal to its source, borders repeating
// the edges and the gaps transparent black; the texture collage on a recording device.
#include "korvan2utils/draw2d/Collage2DBuilder.h"
#include "korvan/core/Managed.h"
#include "tests/korvan2utils/draw2d/AtlasReading.h"
#include "tests/korvan2utils/render/FakeDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace AtlasReading;

namespace
{

// Recipe for one generated bitmap together with the arguments for Add. Width and height may be 0,
// which still yields a tile.
struct Source
{
    int width, height;
    Graphics::PixelFormat format;
    int components;
    int premultiply;
};

// Corners are fractions of the atlas size, and multiplying back may land just below a whole
// number. Truncation would then move an edge by one pixel.
int Round(float value)
{
    return static_cast<int>(std::lround(value));
}

// The tile's placed area in atlas pixels, y from the top: [left, right) x [top, bottom).
struct Area
{
    int left, top, right, bottom;
};

// Takes the minimum and maximum over all four corners, because in a turned tile a given corner
// number no longer sits on the same side.
Area TileArea(const Collage2D* collage, const Bitmap2D* atlas, int tile)
{
    float us[] = {collage->GetTileCorner0(tile).x, collage->GetTileCorner1(tile).x,
                  collage->GetTileCorner2(tile).x, collage->GetTileCorner3(tile).x};
    float vs[] = {collage->GetTileCorner0(tile).y, collage->GetTileCorner1(tile).y,
                  collage->GetTileCorner2(tile).y, collage->GetTileCorner3(tile).y};
    float W = static_cast<float>(atlas->GetWidth()), H = static_cast<float>(atlas->GetHeight());
    // Corner y grows upwards while pixel rows count downwards, so the top comes from the largest
    // y. In a 12 x 12 atlas, corner y values of 2/12 and 10/12 give top (1 - 10/12) x 12 = 2 and
    // bottom 10.
    return {Round(*std::min_element(us, us + 4) * W), Round((1 - *std::max_element(vs, vs + 4)) * H),
            Round(*std::max_element(us, us + 4) * W), Round((1 - *std::min_element(vs, vs + 4)) * H)};
}

// What the atlas holds for a source pixel.
uint32_t Expected(const Bitmap2D* source, const Source& s, int x, int y)
{
    const unsigned char* p = PixelAt(source, x, y);
    unsigned char rgba[4];
    // Four-component sources are copied as they are; otherwise the single source byte becomes the
    // alpha of a white pixel.
    if (s.components == ComponentsRGBA)
        std::memcpy(rgba, p, 4);
    else
        rgba[0] = rgba[1] = rgba[2] = 255, rgba[3] = p[0];
    // Only the lowest bit is looked at. The loop stops before alpha, so all three colours use the
    // unchanged value: luminance 200 gives 255 x 200 >> 8 = 199 in each colour, with alpha 200.
    if (s.premultiply & 1)
        for (int c = 0; c < 3; ++c)
            rgba[c] = static_cast<unsigned char>((rgba[c] * rgba[3]) >> 8);
    return (uint32_t(rgba[0]) << 24) | (uint32_t(rgba[1]) << 16) | (uint32_t(rgba[2]) << 8) | rgba[3];
}

// Builds the set with the border and checks every property of the packed atlas; returns the number of
// failures found (each one also reported).
void CheckPacking(const std::vector<Source>& sources, int border)
{
    SCOPED_TRACE("border " + std::to_string(border) + ", " + std::to_string(sources.size()) + " bitmaps");
    // The sources are kept until the end, since Expected reads them again after packing.
    std::vector<Managed<Bitmap2D>> bitmaps;
    Managed<Collage2DBuilder> builder(new Collage2DBuilder);
    for (size_t i = 0; i < sources.size(); ++i)
    {
        const Source& s = sources[i];
        // Seeding by position gives each bitmap its own content yet the same content on every run,
        // so a reported failure can be repeated.
        bitmaps.emplace_back(RandomBitmap(s.width, s.height, s.format, static_cast<unsigned>(i + 1)));
        // Add must return the position in the set. The checks below depend on it, as they take
        // tile i to be source i.
        ASSERT_EQ(builder->Add(bitmaps.back().Get(), s.components, s.premultiply), static_cast<int>(i));
    }
    Managed<Bitmap2DCollage> collage(builder->BuildBitmapCollage(Graphics::PixelFormatRGBA8, border));
    ASSERT_EQ(collage->GetTileCount(), static_cast<int>(sources.size()));
    const Bitmap2D* atlas = collage->GetBitmap();
    const int W = atlas->GetWidth(), H = atlas->GetHeight();
    // One entry per atlas pixel, holding the tile that claimed it, border included, or -1 while
    // nobody has. The cast comes before the multiplication so that the product is computed as
    // size_t.
    std::vector<int> owner(static_cast<size_t>(W) * H, -1);
    int failures = 0;
    // Stops after about 20 failures, as a wrong packing could otherwise report thousands of
    // pixels.
    for (size_t i = 0; i < sources.size() && failures < 20; ++i)
    {
        const Source& s = sources[i];
        const int tile = static_cast<int>(i);
        Area a = TileArea(collage.Get(), atlas, tile);
        // A turned tile takes up its source's height across and its width down.
        int placedW = collage->IsTileRotated(tile) ? s.height : s.width;
        int placedH = collage->IsTileRotated(tile) ? s.width : s.height;
        EXPECT_EQ(a.right - a.left, placedW) << "tile " << i;
        EXPECT_EQ(a.bottom - a.top, placedH) << "tile " << i;
        // The padded area lies inside the atlas and overlaps no other tile's.
        if (a.left - border < 0 || a.top - border < 0 || a.right + border > W || a.bottom + border > H)
        {
            ADD_FAILURE() << "tile " << i << " outside the atlas";
            ++failures;
            // The loops below index owner and the atlas by these coordinates, so a tile reaching
            // outside has to be skipped.
            continue;
        }
        for (int y = a.top - border; y < a.bottom + border; ++y)
        {
            for (int x = a.left - border; x < a.right + border; ++x)
            {
                int& o = owner[static_cast<size_t>(y) * W + x];
                // Compared before this tile claims the pixel; the later tile then takes it over,
                // and the message names both.
                if (o != -1)
                {
                    ADD_FAILURE() << "tiles " << o << " and " << i << " overlap at " << x << ", " << y;
                    ++failures;
                }
                o = tile;
                // Borders repeat the nearest edge pixel; an empty tile's border is transparent black.
                bool inside = x >= a.left && x < a.right && y >= a.top && y < a.bottom;
                if (inside)
                    continue;
                // The expected border colour comes from the atlas, not from the source. Whether
                // the edge pixels themselves are right is settled by the read through the corners
                // further down.
                uint32_t want = 0;
                // An empty tile has no edge pixel to repeat, and std::clamp needs its lower bound
                // not above its upper one, which right - 1 would break.
                if (placedW > 0 && placedH > 0)
                    want =
                        Rgba(atlas, std::clamp(x, a.left, a.right - 1), std::clamp(y, a.top, a.bottom - 1));
                if (Rgba(atlas, x, y) != want)
                {
                    ADD_FAILURE() << "border of tile " << i << " at " << x << ", " << y;
                    ++failures;
                }
            }
        }
        // Read through the corners as the blitter maps an upright screen rectangle of the bitmap's size.
        for (int y = 0; y < s.height && failures < 20; ++y)
        {
            for (int x = 0; x < s.width; ++x)
            {
                int ax, ay;
                AtlasPixel(atlas, TileCoordinate(collage.Get(), tile, x, y, s.width, s.height), ax, ay);
                // The range tests come first, so a wrong coordinate is reported without reading a
                // pixel outside the atlas.
                if (ax < a.left || ax >= a.right || ay < a.top || ay >= a.bottom ||
                    Rgba(atlas, ax, ay) != Expected(bitmaps[i].Get(), s, x, y))
                {
                    ADD_FAILURE() << "tile " << i << " (" << s.width << " x " << s.height << ") pixel " << x
                                  << ", " << y << " read at " << ax << ", " << ay;
                    ++failures;
                    // Leaves just this row; one report per row is enough to see the pattern of an
                    // error.
                    break;
                }
            }
        }
    }
    // Pixels still marked -1 belong to no tile or border. They must be fully zero, so that
    // anything blended from them adds nothing.
    for (int y = 0; y < H && failures < 20; ++y)
        for (int x = 0; x < W; ++x)
            if (owner[static_cast<size_t>(y) * W + x] == -1 && Rgba(atlas, x, y) != 0)
            {
                ADD_FAILURE() << "gap at " << x << ", " << y << " is not transparent black";
                ++failures;
            }
}

// Without premultiply the bytes are expected in the atlas unchanged.
Source Rgba8(int w, int h, int premultiply = 0)
{
    return {w, h, Graphics::PixelFormatRGBA8, ComponentsRGBA, premultiply};
}

Source Luminance(int w, int h)
{
    return {w, h, Graphics::PixelFormatLuminance8, Components111R, 1};
}

} // namespace

// Each block has its own builder, so no case affects the next. The empty builder still gives a 1 x
// 1 atlas, never one of size 0.
TEST(Collage2DBuilder, EdgeCasesOfThePacking)
{
    {
        Managed<Collage2DBuilder> builder(new Collage2DBuilder);
        Managed<Bitmap2DCollage> collage(builder->BuildBitmapCollage(Graphics::PixelFormatRGBA8, 2));
        EXPECT_EQ(collage->GetTileCount(), 0);
        EXPECT_EQ(collage->GetBitmap()->GetWidth(), 1);
        EXPECT_EQ(collage->GetBitmap()->GetHeight(), 1);
    }
    {
        // One 8 x 8 with border 2: a 12 x 12 atlas, corners on pixels 2 and 10.
        Managed<Collage2DBuilder> builder(new Collage2DBuilder);
        Managed<Bitmap2D> bitmap(RandomBitmap(8, 8, Graphics::PixelFormatRGBA8, 1));
        builder->Add(bitmap.Get(), ComponentsRGBA, 0);
        Managed<Bitmap2DCollage> collage(builder->BuildBitmapCollage(Graphics::PixelFormatRGBA8, 2));
        ASSERT_EQ(collage->GetBitmap()->GetWidth(), 12);
        ASSERT_EQ(collage->GetBitmap()->GetHeight(), 12);
        // Border 2 puts the tile's edges at 2 and 2 + 8 = 10 of 12 pixels. With y pointing up, the
        // corners run lower left, lower right, upper right, upper left.
        const float lo = 2.0f / 12, hi = 10.0f / 12;
        EXPECT_FLOAT_EQ(collage->GetTileCorner0(0).x, lo);
        EXPECT_FLOAT_EQ(collage->GetTileCorner0(0).y, 1 - hi);
        EXPECT_FLOAT_EQ(collage->GetTileCorner1(0).x, hi);
        EXPECT_FLOAT_EQ(collage->GetTileCorner1(0).y, 1 - hi);
        EXPECT_FLOAT_EQ(collage->GetTileCorner2(0).x, hi);
        EXPECT_FLOAT_EQ(collage->GetTileCorner2(0).y, 1 - lo);
        EXPECT_FLOAT_EQ(collage->GetTileCorner3(0).x, lo);
        EXPECT_FLOAT_EQ(collage->GetTileCorner3(0).y, 1 - lo);
        EXPECT_FALSE(collage->IsTileRotated(0));
    }
    {
        // 4 x 10 is stored turned: 14 x 8.
        Managed<Collage2DBuilder> builder(new Collage2DBuilder);
        // Padded it measures 8 x 14, so turning makes the atlas wider than tall.
        Managed<Bitmap2D> bitmap(RandomBitmap(4, 10, Graphics::PixelFormatRGBA8, 2));
        builder->Add(bitmap.Get(), ComponentsRGBA, 0);
        Managed<Bitmap2DCollage> collage(builder->BuildBitmapCollage(Graphics::PixelFormatRGBA8, 2));
        EXPECT_EQ(collage->GetBitmap()->GetWidth(), 14);
        EXPECT_EQ(collage->GetBitmap()->GetHeight(), 8);
        EXPECT_TRUE(collage->IsTileRotated(0));
    }
    {
        // Two equal 10 x 10 with border 0: the second is taken first, the 10 x 20 stack turns, so tile 1
        // lies at x 0 and tile 0 at x 10, both turned.
        Managed<Collage2DBuilder> builder(new Collage2DBuilder);
        Managed<Bitmap2D> first(RandomBitmap(10, 10, Graphics::PixelFormatRGBA8, 3));
        Managed<Bitmap2D> second(RandomBitmap(10, 10, Graphics::PixelFormatRGBA8, 4));
        builder->Add(first.Get(), ComponentsRGBA, 0);
        builder->Add(second.Get(), ComponentsRGBA, 0);
        Managed<Bitmap2DCollage> collage(builder->BuildBitmapCollage(Graphics::PixelFormatRGBA8, 0));
        EXPECT_EQ(collage->GetBitmap()->GetWidth(), 20);
        EXPECT_EQ(collage->GetBitmap()->GetHeight(), 10);
        EXPECT_TRUE(collage->IsTileRotated(0));
        EXPECT_TRUE(collage->IsTileRotated(1));
        // Both tiles have the same size, so only their positions can show which one was placed
        // first.
        Area a0 = TileArea(collage.Get(), collage->GetBitmap(), 0);
        Area a1 = TileArea(collage.Get(), collage->GetBitmap(), 1);
        EXPECT_EQ(a0.left, 10);
        EXPECT_EQ(a1.left, 0);
    }
}

TEST(Collage2DBuilder, LuminanceAppearsAsPremultipliedWhiteWithItsLuminanceAsAlpha)
{
    Managed<Collage2DBuilder> builder(new Collage2DBuilder);
    unsigned char* pixels = new unsigned char[2]{0, 255};
    Managed<Bitmap2D> glyph(new Bitmap2D(2, 1, Graphics::PixelFormatLuminance8, pixels));
    builder->Add(glyph.Get(), Components111R, 1);
    Managed<Bitmap2DCollage> collage(builder->BuildBitmapCollage(Graphics::PixelFormatRGBA8, 0));
    const Bitmap2D* atlas = collage->GetBitmap();
    // A turned tile would make the atlas one pixel wide, so this also ensures that column 0 holds
    // the first source pixel and column 1 the second.
    ASSERT_EQ(atlas->GetWidth(), 2);
    EXPECT_EQ(Rgba(atlas, 0, 0), 0x00000000u);
    // Premultiplied by alpha / 256: opaque white becomes 254.
    EXPECT_EQ(Rgba(atlas, 1, 0), 0xFEFEFEFFu);
}

TEST(Collage2DBuilder, PackedTilesAreApartUprightPaddedAndSurroundedByClearGaps)
{
    // Empty bitmaps, single pixels and long thin strips in both formats, with empty ones at the
    // start and at the end of the set.
    std::vector<Source> mixed = {Rgba8(0, 0),      Luminance(0, 0),  Rgba8(1, 1), Rgba8(1, 2),
                                 Rgba8(1, 7),      Luminance(1, 30), Rgba8(2, 1), Rgba8(7, 1),
                                 Luminance(30, 1), Rgba8(3, 5, 1),   Rgba8(5, 3), Rgba8(0, 0)};
    // The fixed seed yields the same sizes on every run.
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i)
    {
        int w = 1 + random() % 12, h = 1 + random() % 12;
        // Every third bitmap is luminance; the rest are premultiplied when i is odd, so all three
        // kinds get mixed in one atlas.
        mixed.push_back(i % 3 == 0 ? Luminance(w, h) : Rgba8(w, h, i % 2));
    }
    // One 40 x 25 bitmap at position 1234 among 2000 single pixels: the extreme difference in size
    // must neither make tiles overlap nor mix up their order.
    std::vector<Source> oneLarge(2000, Rgba8(1, 1));
    oneLarge.insert(oneLarge.begin() + 1234, Rgba8(40, 25));
    // Border 0 lets neighbouring tiles touch, so an error of one pixel there shows up as an
    // overlap or a wrong source pixel.
    for (int border : {0, 1, 2})
    {
        CheckPacking(mixed, border);
        CheckPacking(oneLarge, border);
    }
}

TEST(Collage2DBuilder, CopyErrorsPropagate)
{
    Managed<Bitmap2D> luminance(RandomBitmap(2, 2, Graphics::PixelFormatLuminance8, 5));
    // Builds a one-bitmap atlas and returns the error text, or an empty string when nothing is
    // thrown. Add stands outside the try, so the text can only come from the build.
    auto message = [&](int components, Graphics::PixelFormat atlasFormat) -> std::string
    {
        Managed<Collage2DBuilder> builder(new Collage2DBuilder);
        builder->Add(luminance.Get(), components, 0);
        try
        {
            Managed<Bitmap2DCollage> collage(builder->BuildBitmapCollage(atlasFormat, 2));
        }
        catch (const Exception& e)
        {
            return e.GetMessage().GetCString();
        }
        return "";
    };
    // The source has one byte per pixel where four are needed; in the second case the source fits
    // and the atlas format is the one that is too small.
    EXPECT_EQ(message(ComponentsRGBA, Graphics::PixelFormatRGBA8), "ComponentsRGBA: Source BPP must be 4");
    EXPECT_EQ(message(Components111R, Graphics::PixelFormatLuminance8),
              "Components111R: Target BPP must be 4");
}

TEST(Texture2DCollage, UploadsTheAtlasAndCopiesTheTiles)
{
    // Declared first and so destroyed last, after the collages that were made with it.
    Testing::FakeDevice device;
    Managed<Collage2DBuilder> builder(new Collage2DBuilder);
    Managed<Bitmap2D> wide(RandomBitmap(6, 2, Graphics::PixelFormatRGBA8, 6));
    Managed<Bitmap2D> tall(RandomBitmap(2, 5, Graphics::PixelFormatRGBA8, 7));
    builder->Add(wide.Get(), ComponentsRGBA, 1);
    builder->Add(tall.Get(), ComponentsRGBA, 1);
    Managed<Bitmap2DCollage> bitmaps(builder->BuildBitmapCollage(Graphics::PixelFormatRGBA8, 2));
    {
        Managed<Texture2DCollage> textures(new Texture2DCollage(&device, bitmaps.Get()));
        ASSERT_EQ(textures->GetTileCount(), 2);
        EXPECT_EQ(textures->GetTexture()->GetWidth(), bitmaps->GetBitmap()->GetWidth());
        EXPECT_EQ(textures->GetTexture()->GetHeight(), bitmaps->GetBitmap()->GetHeight());
        for (int i = 0; i < 2; ++i)
        {
            // Compared exactly, without tolerance: the corners are expected to be copied, not
            // computed again from the texture size.
            EXPECT_EQ(textures->GetTileCorner0(i), bitmaps->GetTileCorner0(i));
            EXPECT_EQ(textures->GetTileCorner1(i), bitmaps->GetTileCorner1(i));
            EXPECT_EQ(textures->GetTileCorner2(i), bitmaps->GetTileCorner2(i));
            EXPECT_EQ(textures->GetTileCorner3(i), bitmaps->GetTileCorner3(i));
            EXPECT_EQ(textures->IsTileRotated(i), bitmaps->IsTileRotated(i));
        }
        EXPECT_EQ(device.liveResources, 2); // the texture and its level surface
    }
    // Leaving the block released the texture collage, which has to give back both device
    // resources.
    EXPECT_EQ(device.liveResources, 0);
    device.failNext = "CreateTexture2D";
    // The throw comes out of the constructor, so the Managed object never exists.
    EXPECT_THROW(Managed<Texture2DCollage>(new Texture2DCollage(&device, bitmaps.Get())), Exception);
}
