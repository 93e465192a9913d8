// One-line text on the recording device: the layout into quads (pen on the baseline, offsets, advances,
// glyph sizes), the size and MeasureWidth, pin mode 1, and what a text holds in its blitter.
#include "korvan2utils/typography/Text.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/draw2d/GraphicsDeviceBlitter.h"
#include "tests/korvan2utils/draw2d/BlitterDevice.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace Korvan::Utils::Typography;
using Draw2D::GraphicsDeviceBlitter;
using Vertex = GraphicsDeviceBlitter::Vertex;

namespace
{

const Math::Vector4t<unsigned char> kColour(1, 2, 3, 4);
const Math::Rect kClip(-5, -6, 300, 200);

class TextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        blitter = new GraphicsDeviceBlitter(&device, 32);
        font = new FontFace;
        font->SetAscender(9);
        font->SetDescender(3);
        for (int c = 0; c < 256; ++c)
        {
            // Every glyph of its own size, so that quads show whose bitmap they took.
            Managed<Bitmap2D> glyph(new Bitmap2D(1 + c % 5, 2 + c % 3, Graphics::PixelFormatLuminance8));
            std::memset(glyph->GetData(), c, glyph->GetWidth() * glyph->GetHeight());
            font->SetGlyphBitmap(static_cast<unsigned char>(c), glyph.Get());
            font->SetAdvance(static_cast<unsigned char>(c), 4 + c % 4);
            font->SetGlyphOffset(static_cast<unsigned char>(c), Math::Vector2t<int>(c % 2, -(c % 7)));
        }
        font->SetAdvance('A', 7);
        font->SetAdvance('B', 8);
    }
    void TearDown() override
    {
        font->Release();
        EXPECT_EQ(blitter->GetReferenceCount(), 1);
        blitter->Release();
    }

    // The vertices after one frame that draws the text.
    const Vertex* Drawn(Text& text)
    {
        blitter->Begin();
        text.Draw();
        blitter->End();
        return device.vertices->As<Vertex>();
    }

    // The quad's top-left and size as laid out, from its four vertices.
    void ExpectQuad(const Vertex* v, int x, int y, int w, int h)
    {
        EXPECT_EQ(v[0].x, x);
        EXPECT_EQ(v[0].y, y);
        EXPECT_EQ(v[2].x - v[0].x, w);
        EXPECT_EQ(v[2].y - v[0].y, h);
        EXPECT_EQ(v[0].clipLeft, -5);
        EXPECT_EQ(v[0].clipBottom, 200);
        EXPECT_EQ(v[0].red, 1);
        EXPECT_EQ(v[0].alpha, 4);
    }

    Testing::BlitterDevice device;
    GraphicsDeviceBlitter* blitter = nullptr;
    FontFace* font = nullptr;
};

} // namespace

TEST_F(TextTest, AnEmptyStringHasNoQuadsAndTheLineHeight)
{
    Managed<Text> text(new Text(blitter, font, kColour, "", Math::Vector2t<int>(10, 20), kClip, 0));
    EXPECT_EQ(text->GetSize(), Math::Vector2t<int>(0, 12));
    EXPECT_EQ(Text::MeasureWidth(font, ""), 0);
    blitter->Begin();
    text->Draw();
    blitter->End();
    device.calls.clear();
    blitter->Draw();
    EXPECT_EQ(device.Count("DrawIndexed"), 0);
}

TEST_F(TextTest, ThePenRunsAlongTheBaselineByTheAdvances)
{
    Managed<Text> text(new Text(blitter, font, kColour, "AB", Math::Vector2t<int>(10, 20), kClip, 0));
    EXPECT_EQ(text->GetSize(), Math::Vector2t<int>(15, 12));
    EXPECT_EQ(Text::MeasureWidth(font, "AB"), 15);
    const Vertex* v = Drawn(*text.Get());
    // 'A' is 65: offset (1, -2), bitmap 1 x 4; 'B' is 66: offset (0, -3), bitmap 2 x 2, pen at 17.
    ExpectQuad(v, 11, 27, 1, 4);
    ExpectQuad(v + 4, 17, 26, 2, 2);
    // One reference for the text, one for its quad group.
    EXPECT_EQ(blitter->GetReferenceCount(), 3);
}

TEST_F(TextTest, PinModeOneShowsTheQuestionMarkInTheRectangleOfTheCode)
{
    const char line[] = {static_cast<char>(200), '?', 0};
    Managed<Text> text(new Text(blitter, font, kColour, line, Math::Vector2t<int>(0, 0), kClip, 1));
    EXPECT_EQ(text->GetSize().x, font->GetAdvance(200) + font->GetAdvance('?'));
    const Vertex* v = Drawn(*text.Get());
    // Code 200: offset (0, -4), bitmap 1 x 4; the image is that of '?'.
    ExpectQuad(v, 0, 9 - 4, 1, 4);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(v[k].u, v[4 + k].u) << k;
        EXPECT_EQ(v[k].v, v[4 + k].v) << k;
    }
}

TEST_F(TextTest, ATextFreesItsQuadsAndFailsCleanlyInAFullBlitter)
{
    std::string long32(32, 'x');
    {
        Managed<Text> text(
            new Text(blitter, font, kColour, long32.c_str(), Math::Vector2t<int>(0, 0), kClip, 0));
        EXPECT_THROW(
            Managed<Text>(new Text(blitter, font, kColour, "y", Math::Vector2t<int>(0, 0), kClip, 0)),
            Exception);
        EXPECT_EQ(blitter->GetReferenceCount(), 3) << "the failed text holds nothing";
    }
    // The 32 slots are free again.
    Managed<Text> again(
        new Text(blitter, font, kColour, long32.c_str(), Math::Vector2t<int>(0, 0), kClip, 0));
    // The font stays pinned after its texts are gone, pinned once by the first text.
    EXPECT_EQ(blitter->GetPinCount(blitter->PinFont(font, 0)['x']), 1);
}
