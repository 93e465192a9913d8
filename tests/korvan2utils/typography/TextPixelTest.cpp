// One line of DejaVu Sans Mono at 12 pixels drawn through the blitter on the real device, equal to the
// picture composed from the face's own glyph bitmaps at their pen positions, and clipped.
#include "korvan/io/NativeFileSystem.h"
#include "korvan2utils/loaders/TrueTypeFontLoader.h"
#include "korvan2utils/resources/FileOpener.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/typography/Text.h"
#include "tests/korvan2utils/draw2d/AtlasReading.h"
#include "tests/korvan2utils/draw2d/BlitterOnDevice.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace BlitterOnDevice;
using Korvan::Utils::Typography::FontFace;
using Korvan::Utils::Typography::Text;

namespace
{

const char* const kLine = "Korvan 0123 | Ag";

class TextPixelTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Managed<IO::FileSystem> fonts(IO::NativeFileSystem::Create("/usr/share/fonts/truetype/dejavu"));
        proxy.SetFileSystem(fonts.Get());
        for (ResourceProxy::Service* service : std::initializer_list<ResourceProxy::Service*>{
                 new FileOpener(), new Loaders::TrueTypeFontLoader()})
        {
            proxy.AddService(service);
            service->Release();
        }
        font = Resource<FontFace, ResourceTypeFontFace>(&proxy, String("DejaVuSansMono.ttf:12"));
    }
    void TearDown() override
    {
        font = Resource<FontFace, ResourceTypeFontFace>();
        Fixture::TearDown();
    }

    // The line composed on the CPU over black: each glyph's coverage L as the premultiplied white
    // (255 L / 256, alpha L) the atlas holds, blended in order with One, OneMinusSrcAlpha. Pixels of glyphs
    // that cross the clip's right edge are marked unknown (-1): they are squeezed, not cut.
    std::vector<int> Compose(Math::Vector2t<int> position, int clipRight)
    {
        std::vector<double> grey(kWidth * kHeight, 0.0);
        std::vector<int> out(kWidth * kHeight, 0);
        FontFace* face = font.Get();
        int penX = position.x;
        const int penY = position.y + face->GetAscender();
        std::vector<std::pair<int, int>> unknown;
        for (const char* p = kLine; *p; ++p)
        {
            const int c = static_cast<unsigned char>(*p);
            const Bitmap2D* glyph = face->GetGlyphBitmap(c);
            const int left = penX + face->GetGlyphOffset(c).x, top = penY + face->GetGlyphOffset(c).y;
            const bool crossing = left < clipRight && left + glyph->GetWidth() > clipRight;
            for (int y = 0; y < glyph->GetHeight(); ++y)
                for (int x = 0; x < glyph->GetWidth(); ++x)
                {
                    const int px = left + x, py = top + y;
                    if (px < 0 || py < 0 || px >= kWidth || py >= kHeight)
                        continue;
                    if (crossing)
                    {
                        unknown.emplace_back(px, py);
                        continue;
                    }
                    if (px >= clipRight)
                        continue;
                    const int coverage = AtlasReading::PixelAt(glyph, x, y)[0];
                    const double colour = (255 * coverage) >> 8;
                    double& d = grey[py * kWidth + px];
                    d = colour + d * (1 - coverage / 255.0);
                }
            penX += face->GetAdvance(c);
        }
        for (size_t i = 0; i < grey.size(); ++i)
            out[i] = static_cast<int>(std::lround(grey[i]));
        for (auto& u : unknown)
            if (u.first < clipRight)
                out[u.second * kWidth + u.first] = -1;
        return out;
    }

    // Compares the back buffer with the composed line; returns the number of pixels with coverage. Texture
    // coordinates are stored times 32767, truncated: on a large atlas a sample may sit up to W / 32767
    // texel off its centre, which shows at hard edges.
    int ExpectLine(const std::vector<int>& want)
    {
        std::vector<uint32_t> pixels = Read();
        Texture2D* atlas = blitter->GetTexture().Get();
        const int size = std::max(atlas->GetWidth(), atlas->GetHeight());
        const int tolerance = 1 + static_cast<int>(std::ceil(255.0 * size / 32767));
        int covered = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const int w = want[y * kWidth + x];
                if (w < 0)
                    continue;
                covered += w > 0;
                const uint32_t expected = Argb(w, w, w, 255);
                EXPECT_PRED3(Near, At(pixels, x, y), expected, tolerance) << x << ", " << y;
                if (!Near(At(pixels, x, y), expected, tolerance))
                    return covered;
            }
        return covered;
    }

    ResourceProxy proxy;
    Resource<FontFace, ResourceTypeFontFace> font;
};

TEST_F(TextPixelTest, ALineEqualsItsGlyphsComposedAtTheirPenPositions)
{
    const Math::Vector2t<int> position(1, 4);
    // The line is wider than the window: what lies beyond its right edge is simply not there.
    Managed<Text> text(new Text(blitter, font.Get(), Rgba(255, 255, 255, 255), kLine, position,
                                Math::Rect(0, 0, 1000, 1000), 1));
    EXPECT_EQ(text->GetSize(), Math::Vector2t<int>(Text::MeasureWidth(font.Get(), kLine),
                                                   font.Get()->GetAscender() + font.Get()->GetDescender()));
    blitter->Begin();
    text->Draw();
    blitter->End();
    device->Clear(ClearFlagColor, 0, 0, 0, 1, 1, 0);
    Draw(blitter->GetTexture().Get());
    EXPECT_GT(ExpectLine(Compose(position, 100000)), 50);
}

TEST_F(TextPixelTest, AClippedLineShowsNothingBeyondItsClip)
{
    const Math::Vector2t<int> position(1, 4);
    const int clipRight = 24;
    Managed<Text> text(new Text(blitter, font.Get(), Rgba(255, 255, 255, 255), kLine, position,
                                Math::Rect(0, 0, clipRight, 1000), 1));
    blitter->Begin();
    text->Draw();
    blitter->End();
    device->Clear(ClearFlagColor, 0, 0, 0, 1, 1, 0);
    Draw(blitter->GetTexture().Get());
    EXPECT_GT(ExpectLine(Compose(position, clipRight)), 20);
}

} // namespace
