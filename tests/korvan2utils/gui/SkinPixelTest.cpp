// The default skin read back on the real device, on a blitter without fonts so that its small atlas reads
// exactly: every pixel is ((grey x alpha) >> 8, same, same, alpha) of the tables (the atlas premultiplies,
// the target starts at (0, 0, 0, 0)); and the controls whose look is a length: the gauge's bar and a
// half-transparent rectangle.
#include "korvan2utils/gui/DefaultGauge.h"
#include "korvan2utils/gui/DefaultSkin.h"
#include "korvan2utils/gui/Image.h"
#include "tests/korvan2utils/gui/WidgetHost.h"

#include <cstdlib>
#include <functional>

using namespace GuiTesting;

namespace
{

struct GreyAlpha
{
    int grey;
    int alpha;
};

uint32_t Shown(GreyAlpha p)
{
    int c = (p.grey * p.alpha) >> 8;
    return Argb(c, c, c, p.alpha);
}

// Rows top first, as on screen.
const GreyAlpha Bevel5x8[8][5] = {
    {{182, 79}, {182, 191}, {182, 191}, {182, 191}, {182, 79}},
    {{182, 191}, {210, 255}, {255, 255}, {210, 255}, {182, 191}},
    {{182, 191}, {255, 255}, {182, 191}, {255, 255}, {182, 191}},
    {{194, 255}, {255, 255}, {194, 255}, {255, 255}, {194, 255}},
    {{218, 255}, {255, 255}, {218, 255}, {255, 255}, {218, 255}},
    {{239, 191}, {255, 255}, {239, 191}, {255, 255}, {239, 191}},
    {{239, 191}, {210, 255}, {255, 255}, {210, 255}, {239, 191}},
    {{239, 79}, {239, 191}, {239, 191}, {239, 191}, {239, 79}},
};

const char* const Border5x5[5] = {".....", ".KKK.", ".K.K.", ".KKK.", "....."};

const char* const Ring[8] = {"...hh...", ".hFFFFh.", ".FFhhFF.", "hFh..hFh",
                             "hFh..hFh", ".FFhhFF.", ".hFFFFh.", "...hh..."};

const char* const Arrow[9] = {".ese....", ".ssss...", ".sssss..", ".ssssse.", ".ssssss.",
                              ".ssssse.", ".sssss..", ".ssss...", ".ese...."};

GreyAlpha Legend(char c)
{
    switch (c)
    {
    case 'K':
        return {0, 255};
    case 'F':
        return {255, 255};
    case 'h':
        return {255, 127};
    case 's':
        return {0, 50};
    case 'e':
        return {0, 36};
    default:
        return {0, 0};
    }
}

using SkinPixelTest = WidgetHost;

TEST_F(SkinPixelTest, PanelsRingAndArrowShowTheirTablesOneToOne)
{
    Managed<GUI::DefaultSkin> skin(new GUI::DefaultSkin(blitter));
    GUI::Panel* bevel = skin->CreatePanel();
    bevel->SetPosition(10, 10);
    bevel->SetSize(5, 8);
    root->AddChild(bevel);
    GUI::Panel* border = skin->CreateBorderPanel();
    border->SetMargins(2, 2, 2, 2);
    border->SetPosition(30, 10);
    border->SetSize(5, 5);
    root->AddChild(border);
    GUI::Image* ring = skin->CreateCircleImage();
    ring->SetPosition(50, 10);
    root->AddChild(ring);
    GUI::Image* arrow = skin->CreateArrowImage();
    arrow->SetPosition(70, 10);
    root->AddChild(arrow);
    EXPECT_EQ(Math::Vector2t<int>(8, 8), ring->GetSize());
    EXPECT_EQ(Math::Vector2t<int>(8, 9), arrow->GetSize());
    Frame();
    std::vector<uint32_t> pixels = Read();

    struct Picture
    {
        const char* name;
        int x, y, w, h;
        std::function<GreyAlpha(int, int)> at;
    };
    const Picture pictures[] = {
        {"bevel", 10, 10, 5, 8, [](int x, int y) { return Bevel5x8[y][x]; }},
        {"border", 30, 10, 5, 5, [](int x, int y) { return Legend(Border5x5[y][x]); }},
        {"ring", 50, 10, 8, 8, [](int x, int y) { return Legend(Ring[y][x]); }},
        {"arrow", 70, 10, 8, 9, [](int x, int y) { return Legend(Arrow[y][x]); }},
    };
    for (const Picture& p : pictures)
        for (int y = -1; y <= p.h; ++y)
            for (int x = -1; x <= p.w; ++x)
            {
                bool inside = x >= 0 && y >= 0 && x < p.w && y < p.h;
                uint32_t want = inside ? Shown(p.at(x, y)) : Argb(0, 0, 0, 0);
                ASSERT_EQ(want, At(pixels, p.x + x, p.y + y)) << p.name << " " << x << ", " << y;
            }
}

TEST_F(SkinPixelTest, AGaugeAtAQuarterShowsA37PixelBarAndARectangleBlendsHalfway)
{
    Managed<GUI::DefaultSkin> skin(new GUI::DefaultSkin(blitter));
    GUI::Gauge* gauge = skin->CreateGauge();
    gauge->SetPosition(20, 30);
    gauge->SetValue(25);
    root->AddChild(gauge);
    GUI::Rectangle* block = new GUI::Rectangle(blitter);
    block->SetColor(Rgba(255, 0, 0, 128));
    block->SetPosition(20, 60);
    block->SetSize(10, 10);
    root->AddChild(block);
    Frame();
    std::vector<uint32_t> pixels = Read();
    // The bar, tinted blue, covers columns 21 .. 57 of the gauge's middle row; the black background shows
    // no blue.
    for (int x = 20; x < 170; ++x)
    {
        bool bar = x >= 21 && x < 21 + 37;
        EXPECT_EQ(bar, (At(pixels, x, 40) & 255) > 0) << x;
    }
    // The tint is not premultiplied: the white texel times the colour adds in full, and the half alpha
    // keeps half of what was below.
    uint32_t red = At(pixels, 25, 65);
    EXPECT_EQ(254u, (red >> 16) & 255);
    EXPECT_EQ(0u, red & 0xffff);
    EXPECT_LE(std::abs(static_cast<int>(red >> 24) - 128), 1);
}

} // namespace
