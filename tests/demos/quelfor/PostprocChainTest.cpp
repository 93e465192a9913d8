// The post-processing chain with the archive's programs on the headless Direct3D 9 device: whatever passes
// it leaves out or draws straight into the target, its picture is, pixel for pixel, that of every pass run
// in turn (desaturate into B, distort into A, the glow added into B, the result copied into the target), for
// neutral and driven probes, in place and into another framebuffer; with every probe neutral a picture
// post-processed in place stays exactly as it was.
#include "PartFixture.h"

#include "demos/quelfor/Postproc.h"
#include "korvan/core/Stack.h"
#include "korvan/graphics/Parameter.h"
#include "korvan2utils/render/GeoStream.h"

#include <algorithm>
#include <cstdlib>

#include <memory>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace DemoTest;

namespace
{

struct Probes
{
    const char* name;
    float fuckup, glow, lines, saturation, value;
};

// The chain drawn the plain way, as the post-processing is described: every pass runs, each samples its
// sources through the filters' clamped samplers with linear magnification, minification and mip filtering,
// so that every mip chain a framebuffer makes is read wherever the coordinates reach it. Its picture is
// what the post-processing must give, whatever it leaves out or samples more cheaply.
class PlainChain : public Postproc
{
public:
    PlainChain(Graphics::Device* device, float width, float height) : Postproc(device, width, height) {}

    void Run(Framebuffer* source, Framebuffer* a, Framebuffer* b, Framebuffer* c, Framebuffer* d,
             Framebuffer* target, float time, float fuckup, float glow, float lines, float saturation,
             float value)
    {
        Resource<Graphics::Program, ResourceTypeProgram> desaturate("desaturate.cg");
        Resource<Graphics::Program, ResourceTypeProgram> distort("distort.cg");
        Resource<Graphics::Texture2D, ResourceTypeTexture2D> lineTexture("lines.png");
        Pass(desaturate.Get(), {source}, nullptr, b, {{"Saturation", {saturation}}, {"Value", {value}}});
        Pass(distort.Get(), {b}, nullptr, a, {{"Time", {time * 0.1f}}, {"Amount", {fuckup}}});
        Framebuffer* result = a;
        if (glow > 0)
        {
            Pass(copyProgram.Get(), {a}, nullptr, c, {});
            Framebuffer blurA(c->GetWidth(), c->GetHeight(), 0, Graphics::PixelFormatRGBA8, false, false);
            Framebuffer blurB(c->GetWidth(), c->GetHeight(), 0, Graphics::PixelFormatRGBA8, false, false);
            blurA.Lock();
            blurB.Lock();
            Framebuffer* order[9] = {c, &blurA, &blurB, &blurA, &blurB, &blurA, &blurB, &blurA, c};
            for (int i = 0; i < 8; ++i)
            {
                const bool horizontal = i < 4;
                const float dx = horizontal ? 0.5f / c->GetWidth() : 0;
                const float dy = horizontal ? 0 : 0.5f / c->GetHeight();
                Pass(blurProgram.Get(), {order[i]}, nullptr, order[i + 1],
                     {{"Direction", {dx, dy}}, {"TexcoordOffset", {0, 0}}});
            }
            blurA.Unlock();
            blurB.Unlock();
            Framebuffer* glowImage = c;
            if (lines > 0)
            {
                const float w = 3.5f * lines;
                Pass(multiplyProgram.Get(), {nullptr, c}, lineTexture.Get(), d, {{"aFactor", {w, w, w, w}}});
                glowImage = d;
            }
            Pass(addProgram.Get(), {a, glowImage}, nullptr, b,
                 {{"aFactor", {1, 1, 1, 1}}, {"bFactor", {glow, glow, glow, glow}}});
            result = b;
        }
        Pass(copyProgram.Get(), {result}, nullptr, target, {});
    }

private:
    struct Value
    {
        const char* name;
        std::vector<float> floats;
    };

    // One pass: the framebuffers bound as textures on the diffuse and specular maps (a texture of its own
    // on the diffuse map where the first is null), the values set by name, the quad drawn into the target.
    void Pass(Graphics::Program* program, std::vector<Framebuffer*> sources, Graphics::Texture* texture,
              Framebuffer* target, const std::vector<Value>& values)
    {
        Stack<Graphics::Texture*>* maps[2] = {&state.DiffuseMap, &state.SpecularMap};
        for (size_t i = 0; i < sources.size(); ++i)
            maps[i]->Push(sources[i] ? sources[i]->BindAsTexture() : texture);
        state.Framebuffer.Push(target);
        state.GraphicsProgram.Push(program);
        state.Begin();
        for (const Value& v : values)
        {
            Graphics::Parameter* parameter = program->GetParameter(String(v.name));
            if (v.floats.size() == 1)
                parameter->SetFloatArray(1, v.floats.data());
            else if (v.floats.size() == 2)
            {
                const Math::Vector2t<float> f(v.floats[0], v.floats[1]);
                parameter->SetFloat2Array(1, &f);
            }
            else
            {
                const Math::Vector4t<float> f(v.floats[0], v.floats[1], v.floats[2], v.floats[3]);
                parameter->SetFloat4Array(1, &f);
            }
        }
        quad->Draw();
        state.End();
        state.GraphicsProgram.Pop();
        state.Framebuffer.Pop();
        for (size_t i = 0; i < sources.size(); ++i)
        {
            maps[i]->Pop();
            if (sources[i])
                sources[i]->UnbindAsTexture();
        }
    }
};

class PostprocChainTest : public PartFixture
{
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        postproc =
            new Postproc(app->GetGraphicsDevice(), static_cast<float>(kWidth), static_cast<float>(kHeight));
    }

    void TearDown() override
    {
        postproc = nullptr;
        PartFixture::TearDown();
    }

    static std::unique_ptr<Framebuffer> Full()
    {
        auto made = std::make_unique<Framebuffer>(kWidth, kHeight, 0, Graphics::PixelFormatRGBA8, true, true);
        made->Lock();
        return made;
    }

    static std::unique_ptr<Framebuffer> Small()
    {
        auto made = std::make_unique<Framebuffer>(kWidth / 10, kHeight / 10, 0, Graphics::PixelFormatRGBA8,
                                                  false, true);
        made->Lock();
        return made;
    }

    // A picture of fine detail in colour and alpha: a grid of triangles with a pseudo-random colour at
    // every corner.
    void Paint(Framebuffer* target)
    {
        unsigned int seed = 12345;
        auto random = [&seed]
        {
            seed = seed * 1103515245u + 12345u;
            return static_cast<float>((seed >> 16) & 0x7FFF) / 32767.0f;
        };
        Paint(target, 24, 12,
              [&](int, int) { return Math::Vector4t<float>(random(), random(), random(), random()); });
    }

    // A grid of columns x rows cells, each of two triangles, whose corners take the colour given for the
    // cell's row and column (the rows counted from the bottom), corner by corner.
    template <class Colour> void Paint(Framebuffer* target, int columns, int rows, Colour colour)
    {
        Resource<Graphics::Program, ResourceTypeProgram> program("progressbar.cg");
        State painter;
        painter.GraphicsDevice.Push(app->GetGraphicsDevice());
        painter.GraphicsProgram.Push(program.Get());
        painter.Framebuffer.Push(target);
        Managed<GeoStream> grid(new GeoStream(app->GetGraphicsDevice(), columns * rows * 6));
        painter.Begin();
        grid->Begin(Graphics::PrimitiveTypeTriangles);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
            {
                const float x0 = -1 + 2.0f * column / columns, x1 = -1 + 2.0f * (column + 1) / columns;
                const float y0 = -1 + 2.0f * row / rows, y1 = -1 + 2.0f * (row + 1) / rows;
                const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
                for (const auto& corner : corners)
                {
                    const Math::Vector4t<float> c = colour(row, column);
                    grid->Color(c.x, c.y, c.z, c.w);
                    grid->Vertex(corner[0], corner[1], 0, 1);
                }
            }
        grid->End(true);
        painter.End();
    }

    static void SetProbes(const Probes& p)
    {
        SetProbe("Postproc.Fuckup", p.fuckup);
        SetProbe("Postproc.Glow", p.glow);
        SetProbe("Postproc.Lines", p.lines);
        SetProbe("Saturation", p.saturation);
        SetProbe("Value", p.value);
    }

    // Every pass of the chain in turn on framebuffers of the test's own, the result copied into the
    // target (one of the full size when none is given) and read back.
    std::vector<Pixel> EveryPass(Framebuffer* source, const Probes& p, float time,
                                 Framebuffer* into = nullptr)
    {
        auto a = Full(), b = Full(), full = Full();
        Framebuffer* target = into ? into : full.get();
        auto c = Small(), d = Small();
        Resource<Graphics::Texture2D, ResourceTypeTexture2D> lines("lines.png");
        postproc->Desaturate(source, b.get(), p.saturation, p.value);
        postproc->Distort(b.get(), a.get(), time, p.fuckup);
        Framebuffer* result = a.get();
        if (p.glow > 0)
        {
            postproc->Copy(a.get(), c.get());
            postproc->Blur(c.get(), c.get(), 0.5f, 4);
            Framebuffer* glow = c.get();
            if (p.lines > 0)
            {
                const float w = 3.5f * p.lines;
                postproc->Multiply(lines.Get(), c.get(), d.get(), Math::Vector4t<float>(w, w, w, w));
                glow = d.get();
            }
            postproc->Add(a.get(), glow, b.get(), Math::Vector4t<float>(1, 1, 1, 1),
                          Math::Vector4t<float>(p.glow, p.glow, p.glow, p.glow));
            result = b.get();
        }
        postproc->Copy(result, target);
        return Read(target);
    }

    static int Differing(const std::vector<Pixel>& a, const std::vector<Pixel>& b)
    {
        int count = a.size() == b.size() ? 0 : -1;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            count += a[i] != b[i];
        return count;
    }

    // The largest difference of one channel between the two pictures, and how many pixels differ at all.
    static std::pair<int, int> Apart(const std::vector<Pixel>& a, const std::vector<Pixel>& b)
    {
        int most = a.size() == b.size() ? 0 : 256, pixels = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        {
            int d = 0;
            for (size_t k = 0; k < a[i].size(); ++k)
                d = std::max(d, std::abs(a[i][k] - b[i][k]));
            most = std::max(most, d);
            pixels += d > 0;
        }
        return {most, pixels};
    }

    Managed<Postproc> postproc;
};

TEST_F(PostprocChainTest, ThePictureIsThatOfEveryPassInTurn)
{
    const std::vector<Probes> cases = {
        {"neutral", 0, 0, 0, 0, 0},
        {"neutral, lines without glow", 0, 0, 2, 0, 0},
        {"neutral, negative glow", 0, -0.5f, 1, 0, 0},
        {"desaturated", 0, 0, 0, 0.7f, 0},
        {"brightened only", 0, 0, 0, 0, 0.3f},
        {"distorted", 0.4f, 0, 0, 0, 0},
        {"desaturated and distorted", 0.4f, 0, 0, -0.5f, -0.25f},
        {"glow on a neutral picture", 0, 0.5f, 0, 0, 0},
        {"glow with lines on a distorted picture", 0.3f, 0.5f, 1, 0, 0},
        {"everything", 0.3f, 0.6f, 1.5f, 0.5f, -0.4f},
    };
    auto original = Full();
    Paint(original.get());
    const std::vector<Pixel> painted = Read(original.get());
    for (const Probes& p : cases)
    {
        SCOPED_TRACE(p.name);
        SetProbes(p);
        const std::vector<Pixel> expected = EveryPass(original.get(), p, 7.25f);

        auto inPlace = Full();
        Paint(inPlace.get());
        postproc->Apply(inPlace.get(), inPlace.get(), 7.25f);
        EXPECT_EQ(0, Differing(expected, Read(inPlace.get()))) << "in place";

        auto target = Full();
        target->Clear(7, 1, 0, 1, 1, 1, 0);
        postproc->Apply(original.get(), target.get(), 7.25f);
        EXPECT_EQ(0, Differing(expected, Read(target.get()))) << "into another framebuffer";
        EXPECT_EQ(0, Differing(painted, Read(original.get()))) << "the source kept";
    }
    // Neutral probes leave the picture as it was.
    SetProbes(cases[0]);
    EXPECT_EQ(0, Differing(painted, EveryPass(original.get(), cases[0], 7.25f)));
}

TEST_F(PostprocChainTest, ThePictureIsThatOfThePassesDrawnPlainlyWithinRounding)
{
    const std::vector<Probes> cases = {
        {"neutral", 0, 0, 0, 0, 0},
        {"desaturated", 0, 0, 0, 0.7f, 0},
        {"distorted a little", 0.05f, 0, 0, 0, 0},
        {"distorted hard", 1, 0, 0, 0, 0},
        {"glow", 0, 0.5f, 0, 0, 0},
        {"glow and lines, desaturated and distorted", 0.2f, 0.5f, 1, 0.5f, -0.2f},
        {"everything strong", 0.6f, 0.8f, 0.5f, -0.5f, -0.3f},
    };
    Managed<PlainChain> plain(
        new PlainChain(app->GetGraphicsDevice(), static_cast<float>(kWidth), static_cast<float>(kHeight)));
    auto original = Full();
    Paint(original.get());
    for (const Probes& p : cases)
    {
        SCOPED_TRACE(p.name);
        SetProbes(p);
        auto a = Full(), b = Full(), expected = Full();
        auto c = Small(), d = Small();
        plain->Run(original.get(), a.get(), b.get(), c.get(), d.get(), expected.get(), 7.25f, p.fuckup,
                   p.glow, p.lines, p.saturation, p.value);
        const std::vector<Pixel> reference = Read(expected.get());

        auto inPlace = Full();
        Paint(inPlace.get());
        postproc->Apply(inPlace.get(), inPlace.get(), 7.25f);
        // A shift or a pass left out puts pixels more than a level apart. How many round the other way is
        // the GL driver's own (from one in a hundred to one in seven of them), so any may.
        const std::pair<int, int> apart = Apart(reference, Read(inPlace.get()));
        EXPECT_LE(apart.first, 1) << apart.second << " pixels differ";
    }
}

// The distortion pushes whole rows sideways, by amounts that change steeply from row to row. A picture
// that is the same along its rows keeps every row's own colour: the distortion reads the picture's own
// level, never a mip level that the rows' different shifts would pick, which averages neighbouring rows.
TEST_F(PostprocChainTest, TheDistortionKeepsEachRowItsOwnColour)
{
    auto striped = Full();
    Paint(striped.get(), 1, kHeight,
          [](int row, int)
          { return row % 2 ? Math::Vector4t<float>(1, 1, 1, 1) : Math::Vector4t<float>(0, 0, 0, 1); });
    const std::vector<Pixel> painted = Read(striped.get());
    auto distorted = Full();
    for (const float amount : {0.3f, 1.0f})
    {
        SCOPED_TRACE(amount);
        postproc->Distort(striped.get(), distorted.get(), 7.25f, amount);
        const std::vector<Pixel> pixels = Read(distorted.get());
        int blurred = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            // The rolling bars brighten a row by at most a quarter.
            const bool white = painted[i][0] == 255;
            for (int k = 0; k < 3; ++k)
                blurred += white ? pixels[i][k] < 255 : pixels[i][k] > 65;
        }
        EXPECT_EQ(0, blurred);
    }
}

TEST_F(PostprocChainTest, ATargetOfAnotherSizeGetsTheResultScaled)
{
    auto original = Full();
    Paint(original.get());
    const Probes p = {"desaturated and distorted", 0.4f, 0, 0, 0.7f, 0.2f};
    SetProbes(p);
    Framebuffer expected(2 * kWidth, 2 * kHeight, 0, Graphics::PixelFormatRGBA8, true, true);
    expected.Lock();
    const std::vector<Pixel> scaled = EveryPass(original.get(), p, 3, &expected);
    Framebuffer big(2 * kWidth, 2 * kHeight, 0, Graphics::PixelFormatRGBA8, true, true);
    big.Lock();
    postproc->Apply(original.get(), &big, 3);
    EXPECT_EQ(0, Differing(scaled, Read(&big)));
}

} // namespace
