// The blitter and the default 2D effect on the real device, read back by pixel: solid quads with exact
// edges, bitmaps shown 1:1 and upright (turned tiles too), the clip squeeze, tints over black and white,
// and an atlas the device refuses.
#include "korvan2utils/draw2d/Collage2DBuilder.h"
#include "tests/korvan2utils/draw2d/AtlasReading.h"
#include "tests/korvan2utils/draw2d/BlitterOnDevice.h"

#include <string>

using namespace BlitterOnDevice;

namespace
{

// Writes the pixel at column x, row y counted from the top.
void Put(Bitmap2D* bitmap, int x, int y, uint32_t rgba)
{
    // PixelAt hands out a const pointer, but the bitmap came in non-const, so writing through the
    // cast is allowed. Bytes go in red, green, blue, alpha order: 0x80C0FFFF becomes 128, 192,
    // 255, 255.
    unsigned char* p = const_cast<unsigned char*>(AtlasReading::PixelAt(bitmap, x, y));
    p[0] = rgba >> 24, p[1] = (rgba >> 16) & 255, p[2] = (rgba >> 8) & 255, p[3] = rgba & 255;
}

// What an opaque source pixel looks like in the atlas: premultiplied by alpha / 256.
uint32_t OpaqueShown(const Bitmap2D* bitmap, int x, int y)
{
    // The shift divides by 256 rather than 255, so values end slightly low: 255 gives 65025 >> 8 =
    // 254 and 20 gives 19. Alpha itself is not multiplied and stays 255.
    const unsigned char* p = AtlasReading::PixelAt(bitmap, x, y);
    return Argb((p[0] * 255) >> 8, (p[1] * 255) >> 8, (p[2] * 255) >> 8, 255);
}

// An opaque bitmap whose every pixel differs.
Bitmap2D* Pattern(int w, int h, int seed)
{
    Bitmap2D* b = new Bitmap2D(w, h, PixelFormatRGBA8);
    // Red steps by 40 per column and green by 50 per row. Neither repeats within the small
    // pictures used here, so a shifted, mirrored or turned picture cannot match by chance.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Put(b, x, y,
                (uint32_t((seed * 37 + x * 40) & 255) << 24) | (uint32_t((y * 50 + 20) & 255) << 16) |
                    (uint32_t((x * y * 13 + seed) & 255) << 8) | 255);
    return b;
}

using BlitterPixelTest = Fixture;

// The third quad lies inside the second and comes later in the same group, so this also fixes the
// drawing order: later quads cover earlier ones.
TEST_F(BlitterPixelTest, SolidQuadsHaveExactEdges)
{
    Quad quads[] = {MakeQuad(3, 2, 5, 4, 0, Rgba(255, 0, 0, 255)),
                    MakeQuad(10, 8, 7, 3, 0, Rgba(0, 255, 255, 255)),
                    MakeQuad(12, 9, 2, 1, 0, Rgba(0, 0, 255, 255))};
    Managed<Blitter::Quads> group(blitter->CreateQuads(3, quads));
    Frame({group.Get()});
    std::vector<uint32_t> pixels = Read();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            // Opaque white in the atlas is 254: alpha / 256.
            uint32_t want = Argb(0, 0, 0, 255);
            // Ranges are half open: x 3 with width 5 covers columns 3 to 7, y 2 with height 4
            // covers rows 2 to 5.
            if (x >= 3 && x < 8 && y >= 2 && y < 6)
                want = Argb(254, 0, 0, 255);
            if (x >= 10 && x < 17 && y >= 8 && y < 11)
                want = (x >= 12 && x < 14 && y == 9) ? Argb(0, 0, 254, 255) : Argb(0, 254, 254, 255);
            // The black surroundings are compared too, so a quad one pixel too large fails as
            // surely as one too small.
            ASSERT_EQ(At(pixels, x, y), want) << x << ", " << y;
        }
}

TEST_F(BlitterPixelTest, BitmapsShowOneToOneAndUprightTurnedTilesToo)
{
    // Tall, wide and square pictures: the packer turns some of them.
    const int sizes[][2] = {{2, 6}, {6, 2}, {3, 7}, {5, 3}, {1, 4}, {4, 4}};
    std::vector<Managed<Bitmap2D>> pictures;
    std::vector<Quad> quads;
    Managed<Collage2DBuilder> same(new Collage2DBuilder);
    // Takes tile 0, as the blitter's own white bitmap does, so the pictures become tiles 1 to 6 in
    // both. Its pixels do not matter, since only the rotation flags of this collage are read.
    Managed<Bitmap2D> white(new Bitmap2D(1, 1, PixelFormatRGBA8));
    same->Add(white.Get(), ComponentsRGBA, 1);
    // Quads stand side by side with one free column between them: x runs 1, 4, 11, 15, 21, 23.
    // Without the gap a quad drawn too wide would be hidden by its neighbour.
    int x = 1;
    for (int i = 0; i < 6; ++i)
    {
        pictures.emplace_back(Pattern(sizes[i][0], sizes[i][1], i));
        same->Add(pictures.back().Get(), ComponentsRGBA, 1);
        // The quad has exactly the bitmap's size, giving one texel per pixel, and the white tint
        // leaves the texels as they are.
        quads.push_back(MakeQuad(x, 2 + i, sizes[i][0], sizes[i][1],
                                 blitter->PinBitmap(pictures.back().Get()), Rgba(255, 255, 255, 255)));
        x += sizes[i][0] + 1;
    }
    // The same packing as the blitter's atlas: at least one of the pictures lies turned in it.
    Managed<Bitmap2DCollage> packed(same->BuildBitmapCollage(PixelFormatRGBA8, 2));
    int turned = 0;
    for (int i = 1; i <= 6; ++i)
        turned += packed->IsTileRotated(i);
    // Both bounds matter: the set has to hold turned and unturned pictures, or the comparison
    // below would cover just one of the two cases.
    EXPECT_GT(turned, 0);
    EXPECT_LT(turned, 6);

    Managed<Blitter::Quads> group(blitter->CreateQuads(6, quads.data()));
    Frame({group.Get()});
    std::vector<uint32_t> pixels = Read();
    for (int i = 0; i < 6; ++i)
        for (int py = 0; py < sizes[i][1]; ++py)
            for (int px = 0; px < sizes[i][0]; ++px)
                ASSERT_EQ(At(pixels, quads[i].x + px, quads[i].y + py),
                          OpaqueShown(pictures[i].Get(), px, py))
                    << "picture " << i << " pixel " << px << ", " << py;
}

TEST_F(BlitterPixelTest, AQuadPartlyOutsideItsClipIsSqueezedAndAnEmptyClipDrawsNothing)
{
    // Left half red, right half blue.
    Managed<Bitmap2D> halves(new Bitmap2D(8, 4, PixelFormatRGBA8));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            Put(halves.Get(), x, y, x < 4 ? 0xFF0000FFu : 0x0000FFFFu);
    int index = blitter->PinBitmap(halves.Get());
    // The first quad spans x 2 to 10 but its clip ends at 6, so eight texels are squeezed into
    // four pixels: two red, two blue. Cutting it off instead would leave four red columns. The
    // second clip has its left edge, 26, beyond its right edge, 22, and so is empty.
    Quad quads[] = {MakeQuad(2, 2, 8, 4, index, Rgba(255, 255, 255, 255), Math::Rect(2, 2, 6, 6)),
                    MakeQuad(20, 2, 8, 4, index, Rgba(255, 255, 255, 255), Math::Rect(26, 2, 22, 6))};
    Managed<Blitter::Quads> group(blitter->CreateQuads(2, quads));
    Frame({group.Get()});
    std::vector<uint32_t> pixels = Read();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            uint32_t want = Argb(0, 0, 0, 255);
            if (y >= 2 && y < 6 && x >= 2 && x < 4)
                want = Argb(254, 0, 0, 255);
            if (y >= 2 && y < 6 && x >= 4 && x < 6)
                want = Argb(0, 0, 254, 255);
            ASSERT_EQ(At(pixels, x, y), want) << x << ", " << y;
        }
}

TEST_F(BlitterPixelTest, TintsAreNotPremultiplied)
{
    // Pixel = texel x colour + destination x (1 - texel alpha x colour alpha).
    Managed<Bitmap2D> grey(new Bitmap2D(1, 1, PixelFormatRGBA8));
    // In the atlas this texel becomes 127, 191, 254 with alpha 255, the second row of texels
    // below.
    Put(grey.Get(), 0, 0, 0x80C0FFFFu);
    int index = blitter->PinBitmap(grey.Get());
    // Four different channel values make a swapped channel visible. Red is above alpha, so a tint
    // multiplied by its alpha would give about 127 over black instead of 254.
    const int colour[4] = {255, 100, 60, 128};
    Quad quads[] = {MakeQuad(4, 4, 6, 6, 0, Rgba(colour[0], colour[1], colour[2], colour[3])),
                    MakeQuad(14, 4, 6, 6, index, Rgba(colour[0], colour[1], colour[2], colour[3]))};
    Managed<Blitter::Quads> group(blitter->CreateQuads(2, quads));
    const int texels[2][4] = {{254, 254, 254, 255}, {(0x80 * 255) >> 8, (0xC0 * 255) >> 8, 254, 255}};
    // Over black the destination adds nothing to the colour channels, which shows the source term
    // alone; white then shows how much of the destination is kept.
    for (float clear : {0.0f, 1.0f})
    {
        SCOPED_TRACE(clear == 0 ? "over black" : "over white");
        Frame({group.Get()}, clear);
        std::vector<uint32_t> pixels = Read();
        for (int q = 0; q < 2; ++q)
        {
            // The back buffer is cleared with alpha 1, and alpha blends by the same formula.
            const double keep = 1 - texels[q][3] / 255.0 * colour[3] / 255.0;
            int out[4];
            for (int c = 0; c < 4; ++c)
            {
                const double destination = c == 3 ? 255 : 255 * clear;
                // The sum can pass 255 and must saturate. For the white quad over white, red is
                // 254 + 127 = 381 and becomes 255, while green is 99.6 + 127 and rounds to 227.
                out[c] = std::min(255, static_cast<int>(std::lround(texels[q][c] * colour[c] / 255.0 +
                                                                    destination * keep)));
            }
            uint32_t want = Argb(out[0], out[1], out[2], out[3]);
            // Just the inner 4 x 4 pixels of each 6 x 6 quad are compared, as exact edges have
            // their own test. The tolerance of 1 allows for the device's rounding.
            for (int y = 5; y < 9; ++y)
                for (int x = quads[q].x + 1; x < quads[q].x + 5; ++x)
                    ASSERT_PRED3(Near, At(pixels, x, y), want, 1) << "quad " << q << " at " << x << ", " << y;
        }
    }
}

TEST_F(BlitterPixelTest, AnAtlasTheDeviceRefusesLeavesTheOldOneAndEveryQuad)
{
    const std::string refused = "Error creating texture (invalid call, format might be unsupported)";
    // With a border of 2 on both ends the atlas needs at least 16389 pixels in one direction.
    Managed<Bitmap2D> huge(new Bitmap2D(1, 16385, PixelFormatRGBA8));
    std::memset(huge->GetData(), 255, 16385 * 4);
    {
        Managed<Collage2DBuilder> builder(new Collage2DBuilder);
        builder->Add(huge.Get(), ComponentsRGBA, 1);
        try
        {
            Managed<Texture2DCollage> atlas(builder->Build(device, PixelFormatRGBA8, 2));
            ADD_FAILURE() << "no exception";
        }
        catch (const Exception& e)
        {
            EXPECT_EQ(e.GetMessage().GetCString(), refused);
        }
    }

    Managed<Bitmap2D> picture(Pattern(4, 3, 9));
    Quad quads[] = {MakeQuad(2, 2, 4, 3, blitter->PinBitmap(picture.Get()), Rgba(255, 255, 255, 255)),
                    MakeQuad(8, 2, 3, 3, 0, Rgba(0, 255, 0, 255))};
    Managed<Blitter::Quads> group(blitter->CreateQuads(2, quads));
    Frame({group.Get()});
    const std::vector<uint32_t> before = Read();
    // Taken before the huge bitmap is pinned, because GetTexture brings the atlas up to date and
    // would then run into the refusal itself. Holding it keeps the old texture alive for the draw
    // after the failed End.
    Resource<Texture2D, ResourceTypeTexture2D> oldAtlas = blitter->GetTexture();

    // Pinning alone succeeds; the atlas is built in End, and that is where the refusal must
    // surface.
    int index = blitter->PinBitmap(huge.Get());
    blitter->Begin();
    blitter->DrawQuads(group.Get());
    try
    {
        blitter->End();
        ADD_FAILURE() << "no exception";
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.GetMessage().GetCString(), refused);
    }
    // Draws with the texture held from before, so an equal picture proves that the failed End left
    // the group's vertices, texture coordinates and indices matching the old atlas.
    device->Clear(ClearFlagColor, 0, 0, 0, 1, 1, 0);
    Draw(oldAtlas.Get());
    EXPECT_EQ(Read(), before) << "the old atlas and the quads";

    // With the huge bitmap unpinned the next atlas leaves it out, so a normal frame works again.
    blitter->UnpinBitmap(index);
    Frame({group.Get()});
    EXPECT_EQ(Read(), before);
}

} // namespace
