// The post-processing chain on the headless Direct3D 9 device, on a 160 x 90 picture whose left and right
// halves differ, read back: without glow the desaturated, distorted picture; with glow the blurred
// tenth-size copy added, with lines multiplied in first; the result copied back when source and target are
// one framebuffer; the probes' values reaching the programs.
#include "DemoFixture.h"

#include "demos/quelfor/Postproc.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/render/GeoStream.h"
#include "korvan2utils/render/State.h"

#include <cmath>
#include <memory>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace DemoTest;

namespace
{

const int kWidth = 160, kHeight = 90;
const Pixel kLeft = {40, 60, 20, 40};
const Pixel kRight = {100, 30, 60, 80};
// The line texture, uniform.
const std::array<unsigned char, 4> kLines = {64, 128, 192, 128};

class PostprocTest : public DemoFixture
{
protected:
    void SetUp() override
    {
        files->files["progressbar.cg"] = Text(kColourProgram);
        files->files["desaturate.cg"] = Text(kDesaturateProgram);
        files->files["distort.cg"] = Text(kDistortProgram);
        files->files["blit.cg"] = Text(kBlitProgram);
        files->files["lines.png"] = UniformPng(8, 4, kLines);
        Start(320, 180);
        postproc =
            new Postproc(app->GetGraphicsDevice(), static_cast<float>(kWidth), static_cast<float>(kHeight));
    }

    void TearDown() override
    {
        postproc = nullptr;
        framebuffers.clear();
        DemoFixture::TearDown();
    }

    // A locked framebuffer holding the two halves, drawn with the colour program.
    Framebuffer* MakePicture()
    {
        framebuffers.push_back(
            std::make_unique<Framebuffer>(kWidth, kHeight, 0, Graphics::PixelFormatRGBA8, true, true));
        Framebuffer* made = framebuffers.back().get();
        made->Lock();
        Resource<Graphics::Program, ResourceTypeProgram> program("progressbar.cg");
        State painter;
        painter.GraphicsDevice.Push(app->GetGraphicsDevice());
        painter.GraphicsProgram.Push(program.Get());
        painter.Framebuffer.Push(made);
        Managed<GeoStream> quad(new GeoStream(app->GetGraphicsDevice(), 12));
        painter.Begin();
        quad->Begin(Graphics::PrimitiveTypeTriangles);
        for (int half = 0; half < 2; ++half)
        {
            const Pixel& p = half == 0 ? kLeft : kRight;
            quad->Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
            const float l = half == 0 ? -1.0f : 0.0f, r = l + 1.0f;
            const float corners[6][2] = {{l, -1}, {r, -1}, {r, 1}, {l, -1}, {r, 1}, {l, 1}};
            for (const auto& corner : corners)
                quad->Vertex(corner[0], corner[1], 0, 1);
        }
        quad->End(true);
        painter.End();
        return made;
    }

    static void SetProbes(float fuckup, float glow, float lines, float saturation, float value)
    {
        ProbeValue<float>("Postproc.Fuckup").SetValue(fuckup);
        ProbeValue<float>("Postproc.Glow").SetValue(glow);
        ProbeValue<float>("Postproc.Lines").SetValue(lines);
        ProbeValue<float>("Saturation").SetValue(saturation);
        ProbeValue<float>("Value").SetValue(value);
    }

    Managed<Postproc> postproc;
    std::vector<std::unique_ptr<Framebuffer>> framebuffers;
};

bool Near(const Pixel& actual, const std::array<double, 4>& expected, int tolerance)
{
    for (int c = 0; c < 4; ++c)
        if (std::abs(actual[c] - std::min(255.0, expected[c])) > tolerance)
            return false;
    return true;
}

std::string Show(const Pixel& p)
{
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ")";
}

// What each half becomes away from the border between them, worked out by hand.
TEST_F(PostprocTest, GlowAndLinesFollowTheProbes)
{
    const double line[4] = {64 / 255.0, 128 / 255.0, 192 / 255.0, 128 / 255.0};
    auto plain = [](const Pixel& p) {
        return std::array<double, 4>{1.0 * p[0], 1.0 * p[1], 1.0 * p[2], 1.0 * p[3]};
    };
    auto glow = [](const Pixel& p, double g) {
        return std::array<double, 4>{p[0] * (1 + g), p[1] * (1 + g), p[2] * (1 + g), p[3] * (1 + g)};
    };
    auto lines = [&](const Pixel& p, double g, double l)
    {
        std::array<double, 4> out{};
        for (int c = 0; c < 4; ++c)
            out[c] = p[c] + g * p[c] * line[c] * 3.5 * l;
        return out;
    };
    auto grey = [](const Pixel& p, double value)
    {
        const double g = (p[0] + p[1] + p[2]) / 3.0 * value;
        return std::array<double, 4>{g, g, g, 1.0 * p[3]};
    };
    struct Case
    {
        const char* name;
        float fuckup, glow, lines, saturation, value;
        std::array<double, 4> left, right;
        // Whether the pixel left of the border takes colour from the right: the glow is a blurred copy.
        bool borderChanges;
    };
    const std::vector<Case> cases = {
        {"no glow, lines ignored", 0, 0, 2, 1, 1, plain(kLeft), plain(kRight), false},
        {"no glow, negative glow", 0, -1, 0, 1, 1, plain(kLeft), plain(kRight), false},
        {"desaturated and darkened", 0, 0, 0, 0, 0.5f, grey(kLeft, 0.5), grey(kRight, 0.5), false},
        // The wave moves the middle row right by 0.044 of the width, across the border.
        {"distorted", 0.05f, 0, 0, 1, 1, plain(kLeft), plain(kRight), true},
        {"glow", 0, 0.5f, 0, 1, 1, glow(kLeft, 0.5), glow(kRight, 0.5), true},
        {"glow with lines", 0, 0.5f, 1, 1, 1, lines(kLeft, 0.5, 1), lines(kRight, 0.5, 1), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Framebuffer* picture = MakePicture();
        SetProbes(c.fuckup, c.glow, c.lines, c.saturation, c.value);
        postproc->Apply(picture, picture, 12.5f);
        const std::vector<Pixel> out = Read(picture);
        for (int y : {2, kHeight / 2, kHeight - 3})
        {
            const Pixel& l = out[static_cast<size_t>(y) * kWidth + 2];
            const Pixel& r = out[static_cast<size_t>(y) * kWidth + kWidth - 3];
            EXPECT_TRUE(Near(l, c.left, 3)) << "left " << Show(l) << " at y " << y;
            EXPECT_TRUE(Near(r, c.right, 3)) << "right " << Show(r) << " at y " << y;
        }
        // Beside the border the glow has taken colour from the other half, or the wave has moved it; else
        // nothing mixes.
        const Pixel& border = out[static_cast<size_t>(kHeight / 2) * kWidth + kWidth / 2 - 1];
        EXPECT_EQ(c.borderChanges, !Near(border, c.left, 6)) << "border " << Show(border);
    }
}

TEST_F(PostprocTest, ADistinctTargetGetsTheResultAndTheSourceKeepsItsPicture)
{
    Framebuffer* source = MakePicture();
    framebuffers.push_back(
        std::make_unique<Framebuffer>(kWidth, kHeight, 0, Graphics::PixelFormatRGBA8, true, true));
    Framebuffer* target = framebuffers.back().get();
    target->Lock();
    SetProbes(0, 0, 0, 0, 1);
    postproc->Apply(source, target, 0);
    const Pixel kept = Read(source)[2];
    const Pixel made = Read(target)[2];
    EXPECT_EQ(kLeft, kept);
    const int g = (kLeft[0] + kLeft[1] + kLeft[2]) / 3;
    EXPECT_TRUE(Near(made, {1.0 * g, 1.0 * g, 1.0 * g, 1.0 * kLeft[3]}, 1)) << Show(made);
}

TEST_F(PostprocTest, AnUnlockedSourceFailsAndLeavesTheFramebuffersFree)
{
    Framebuffer unlocked(kWidth, kHeight, 0, Graphics::PixelFormatRGBA8, true, true);
    Framebuffer* target = MakePicture();
    SetProbes(0, 0.5f, 1, 1, 1);
    EXPECT_NE("(no exception)", MessageOf([&] { postproc->Apply(&unlocked, target, 0); }));
    // Everything was given back: a second run works.
    postproc->Apply(target, target, 0);
}

} // namespace
