// The painter on the real device, read back by pixel: a texture shown whole in a rectangle of window
// pixels without blending, row 0 of a texture and of a render target at the top.
#include "korvan2utils/draw2d/Painter.h"
#include "tests/korvan2utils/draw2d/BlitterOnDevice.h"

using namespace BlitterOnDevice;

namespace
{

using PainterPixelTest = Fixture;

TEST_F(PainterPixelTest, ATextureIsShownWholeWithRowZeroOnTopAndWithoutBlending)
{
    // Rows of four texels, first row first: red, then translucent blue.
    const unsigned char texels[] = {255, 0, 0,   255, 255, 0, 0,   255, 255, 0, 0,   255, 255, 0, 0,   255,
                                    0,   0, 255, 128, 0,   0, 255, 128, 0,   0, 255, 128, 0,   0, 255, 128};
    Managed<Texture2D> texture(device->CreateTexture2D(4, 2, PixelFormatRGBA8, false));
    texture->SetData(0, texels, false);
    Managed<Draw2D::Painter> painter(new Draw2D::Painter(device));
    device->Clear(ClearFlagColor, 1, 1, 1, 1, 1, 0);
    painter->DrawTexturedRect(texture.Get(), 5, 3, 4, 2);
    std::vector<uint32_t> pixels = Read();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            uint32_t want = Argb(255, 255, 255, 255);
            if (x >= 5 && x < 9 && y == 3)
                want = Argb(255, 0, 0, 255);
            if (x >= 5 && x < 9 && y == 4)
                want = Argb(0, 0, 255, 128);
            ASSERT_EQ(At(pixels, x, y), want) << x << ", " << y;
        }
}

TEST_F(PainterPixelTest, ARenderTargetShowsItsRowZeroAtTheTop)
{
    // Into an 8 x 8 target: blue, with its top two rows red, drawn by the blitter at the target's size.
    Managed<Texture2D> target(device->CreateTexture2D(8, 8, PixelFormatRGBA8, true));
    Surface* surface = target->GetSurface(0);
    device->SetRenderTargets(1, &surface, nullptr);
    Quad top = MakeQuad(0, 0, 8, 2, 0, Rgba(255, 0, 0, 255));
    Managed<Blitter::Quads> group(blitter->CreateQuads(1, &top));
    state->Resolution.Push(Math::Vector2t<int>(8, 8));
    blitter->Begin();
    blitter->DrawQuads(group.Get());
    blitter->End();
    device->Clear(ClearFlagColor, 0, 0, 1, 1, 1, 0);
    Draw(blitter->GetTexture().Get());
    state->Resolution.Pop();
    device->SetRenderTargets(0, nullptr, nullptr);

    Managed<Draw2D::Painter> painter(new Draw2D::Painter(device));
    device->Clear(ClearFlagColor, 0, 0, 0, 1, 1, 0);
    painter->DrawTexturedRect(target.Get(), 10, 6, 8, 8);
    std::vector<uint32_t> pixels = Read();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            uint32_t want = Argb(0, 0, 0, 255);
            if (x >= 10 && x < 18 && y >= 6 && y < 14)
                want = y < 8 ? Argb(254, 0, 0, 255) : Argb(0, 0, 255, 255);
            ASSERT_EQ(At(pixels, x, y), want) << x << ", " << y;
        }
}

} // namespace
