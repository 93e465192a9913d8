// The full-screen filters on the real Direct3D 9 device, on a window of 800 x 600 and framebuffers of
// 16 x 8, read back and compared with values worked out by hand: copy, blur passes, the blur, the sum and
// the product; the temporaries of the blur; failures.
#include "FakeDevice.h"

#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/DrawCallListener.h"
#include "korvan/platform/StaticTables.h"
#include "korvan2utils/render/Filters.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/render/FramebufferProxy.h"
#include "korvan2utils/render/GeoStream.h"
#include "korvan2utils/render/State.h"
#include "tests/MessageOf.h"
#include "tests/korvan/graphics/EngineDrawing.h"
#include "tests/korvan/graphics/TestWindows.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Graphics;
using Utils::Framebuffer;

namespace
{
using KorvanTest::MessageOf;
using KorvanTest::NoException;

// The two sizes differ, so a mix-up of x and y changes the results. A pixel (x, y) of a Picture
// lies at y * kWidth + x, which makes (8, 4) element 72 of 128.
const int kWidth = 16, kHeight = 8;

// Draws a texture texel for texel into a target of its size.
const char* const kPainterSource = R"(
float4 ScreenSpaceConformOffset;
sampler2D DiffuseMap;
struct VsIn { float4 position : K_POSITION; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    o.position = i.position + ScreenSpaceConformOffset;
    o.uv = i.uv;
    return o;
}
float4 psMain(VsOut i) : COLOR { return tex2D(DiffuseMap, i.uv); }
)";

// RGBA, 0 to 255, row 0 at the top.
using Pixel = std::array<int, 4>;
using Picture = std::vector<Pixel>;

// A picture of one colour. As a target's first content it is chosen unlike the expected result, so
// that pixels a pass leaves out show up in the comparison.
Picture Uniform(Pixel p)
{
    return Picture(kWidth * kHeight, p);
}

// Counts the draw calls the device reports, those of the test's own painter included, which is why
// Make sets the count back to 0 before it returns.
class Counter : public DrawCallListener
{
public:
    void OnDrawCall() override { draws++; }
    int draws = 0;
};

// Holds the device, the framebuffer pool and the filters for one test. The proxy has to exist
// before Make is called, because a Framebuffer finds its pool through the global proxy.
// Framebuffers that a test declares on its stack are gone before TearDown releases the pool.
class FiltersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = TestWindows::Make(800, 600);
        ASSERT_NE(nullptr, window);
        Managed<Device::Factory> factory(DX9DeviceFactory::Create());
        device = factory->CreateDevice(window, DepthStencilFormatD24S8, 0, 0);
        device->AddDrawCallListener(&counter);
        proxy = new Utils::FramebufferProxy(device);
        // A failure to build the filters, such as a shader that does not compile, becomes a test
        // failure carrying the engine's message. GoogleTest then skips the test body but still
        // runs TearDown, which finds filters null.
        try
        {
            filters = new Utils::Effects::Filters(device);
        }
        catch (const Exception& e)
        {
            FAIL() << e.GetMessage().GetCString();
        }
    }

    // Releases in reverse order of dependence: framebuffers before the pool that lends them their
    // instances, then what was made on the device, then the device and at last its window.
    // Pointers that SetUp or Make did not get to are null and are skipped.
    void TearDown() override
    {
        framebuffers.clear();
        for (Object* o :
             std::initializer_list<Object*>{painterQuad, paint, painter, filters, proxy, device, window})
            if (o)
                o->Release();
        // Checked after the releases, since parameter sets still in use by the painter or the
        // filters would count here. A remaining entry means that something made in this test was
        // not given back.
        EXPECT_EQ(ParameterSetCache.GetCount(), 0);
    }

    // A locked 16 x 8 framebuffer holding the picture, drawn into it by point sampling a texture on a state
    // of the test's own (render targets cannot be written directly).
    Framebuffer* Make(const Picture& picture)
    {
        // The vector owns the framebuffer until TearDown. Because it holds pointers, the address
        // returned here stays valid when later calls make the vector grow.
        framebuffers.push_back(
            std::make_unique<Framebuffer>(kWidth, kHeight, 0, PixelFormatRGBA8, false, false));
        Framebuffer* made = framebuffers.back().get();
        made->Lock();
        // The state, program and quad are built by the first call and shared by the later ones. A
        // test that uses painter directly must therefore have called Make before.
        if (!painter)
        {
            painter = new Utils::State;
            painter->GraphicsDevice.Push(device);
            Managed<Shader> vs(device->CreateShader(ShaderTypeVertex, 0, "vsMain", 0, kPainterSource));
            Managed<Shader> ps(device->CreateShader(ShaderTypePixel, 0, "psMain", 0, kPainterSource));
            paint = device->CreateProgram(vs.Get(), ps.Get());
            painter->GraphicsProgram.Push(paint);
            // With point sampling a texel reaches its pixel unmixed, so the source can be compared
            // with tolerance 0. Linear filtering would blend neighbours at the slightest shift.
            painter->DiffuseMapSampler.Peek().magFilter = FilterModePoint;
            painter->DiffuseMapSampler.Peek().minFilter = FilterModePoint;
            painterQuad = new Utils::GeoStream(device, 6);
            // Two triangles, each corner as x, y, u, v. The bottom edge (y = -1) has v = 1 and the
            // top edge v = 0, which puts row 0 of the picture at the top of the target.
            const float corners[6][4] = {{-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0},
                                         {-1, -1, 0, 1}, {1, 1, 1, 0},  {-1, 1, 0, 0}};
            painterQuad->Begin(PrimitiveTypeTriangles);
            for (const auto& corner : corners)
            {
                painterQuad->TexCoord(corner[2], corner[3]);
                painterQuad->Vertex(corner[0], corner[1]);
            }
            painterQuad->End(false);
        }
        Managed<Texture2D> texture(device->CreateTexture2D(kWidth, kHeight, PixelFormatRGBA8, false));
        texture->SetData(0, Bytes(picture).data(), false);
        // Target and texture are pushed before Begin and popped after End. Popping matters: the
        // texture is released when this function returns, and the next call or filter pass has to
        // find the framebuffer unbound.
        painter->Framebuffer.Push(made);
        painter->DiffuseMap.Push(texture.Get());
        painter->Begin();
        painterQuad->Draw();
        painter->End();
        painter->DiffuseMap.Pop();
        painter->Framebuffer.Pop();
        // Drops the painter's own draw from the count. A test that checks counter.draws has to
        // make all its pictures before the passes it counts, since another Make in between would
        // lose them.
        counter.draws = 0;
        return made;
    }

    // Flattens the picture to four bytes a pixel in the order red, green, blue, alpha, row by row
    // without padding: 16 x 8 pixels give 512 bytes. Values must lie in 0 to 255, as the cast
    // would wrap others.
    static std::vector<unsigned char> Bytes(const Picture& picture)
    {
        std::vector<unsigned char> bytes;
        for (const Pixel& p : picture)
            bytes.insert(bytes.end(), {static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[1]),
                                       static_cast<unsigned char>(p[2]), static_cast<unsigned char>(p[3])});
        return bytes;
    }

    // Reads the framebuffer back through its texture, so it must be locked and not bound. It is
    // unbound again before returning, which lets a test read a target and go on using it.
    Picture Read(Framebuffer* framebuffer)
    {
        Texture2D* texture = framebuffer->BindAsTexture();
        const std::vector<uint32_t> argb = EngineDrawing::Read(device, texture->GetSurface(0));
        framebuffer->UnbindAsTexture();
        Picture picture;
        // The words hold alpha in the top byte, then red, green and blue: 0xFF0A141E becomes {10,
        // 20, 30, 255}.
        for (uint32_t v : argb)
            picture.push_back({static_cast<int>(v >> 16 & 0xFF), static_cast<int>(v >> 8 & 0xFF),
                               static_cast<int>(v & 0xFF), static_cast<int>(v >> 24)});
        return picture;
    }

    // Each channel within the tolerance; reports the first few pixels that differ.
    static void ExpectPicture(const Picture& actual, const Picture& expected, int tolerance,
                              const std::string& where)
    {
        // Guards the indexing below. A fatal assertion in a helper leaves just the helper, so the
        // calling test carries on after a size mismatch.
        ASSERT_EQ(actual.size(), expected.size()) << where;
        int wrong = 0;
        for (size_t i = 0; i < actual.size(); i++)
        {
            bool same = true;
            for (int c = 0; c < 4; c++)
                same = same && std::abs(actual[i][c] - expected[i][c]) <= tolerance;
            // The counter rises for each differing pixel, but only the first four are printed. The
            // check after the loop gives the total, so a wholly wrong picture does not flood the
            // log with 128 messages.
            if (!same && wrong++ < 4)
                ADD_FAILURE() << where << ": pixel (" << i % kWidth << ", " << i / kWidth << ") is ("
                              << actual[i][0] << ", " << actual[i][1] << ", " << actual[i][2] << ", "
                              << actual[i][3] << "), expected (" << expected[i][0] << ", " << expected[i][1]
                              << ", " << expected[i][2] << ", " << expected[i][3] << ")";
        }
        EXPECT_EQ(wrong, 0) << where << ": pixels wrong of " << actual.size();
    }

    Window* window = nullptr;
    Device* device = nullptr;
    Utils::FramebufferProxy* proxy = nullptr;
    Utils::Effects::Filters* filters = nullptr;
    Counter counter;
    std::vector<std::unique_ptr<Framebuffer>> framebuffers;
    // Null until the first Make, as are paint and painterQuad.
    Utils::State* painter = nullptr;
    Program* paint = nullptr;
    Utils::GeoStream* painterQuad = nullptr;
};

// Red of the given values by column (or by row), on opaque black.
Picture Stripes(const std::vector<int>& values, bool columns)
{
    // Positions past the end of the values become 0, so a list may stop after its last non-zero
    // entry. {0, 0, 0, 0, 0, 0, 0, 0, 240} by column is a red line in column 8 and black in
    // columns 9 to 15.
    Picture picture;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++)
        {
            const size_t at = static_cast<size_t>(columns ? x : y);
            picture.push_back({at < values.size() ? values[at] : 0, 0, 0, 255});
        }
    return picture;
}

TEST_F(FiltersTest, CopyReproducesAPictureExactlyAndUnflippedOnATargetSmallerThanTheWindow)
{
    Picture picture;
    // A fixed seed gives the same noise in each run. Unsigned arithmetic wraps by definition, and
    // the channel is taken from bits 16 to 23 of the state: the first step yields 3554416254,
    // whose channel value is 220. Noise has no symmetry, so a flip or a shift by one pixel cannot
    // pass.
    unsigned seed = 12345;
    for (int i = 0; i < kWidth * kHeight; i++)
    {
        Pixel p;
        for (int& c : p)
            c = static_cast<int>((seed = seed * 1103515245u + 12345u) >> 16 & 0xFF);
        picture.push_back(p);
    }
    Framebuffer* source = Make(picture);
    Framebuffer* target = Make(Uniform({0, 0, 0, 0}));
    // Checks the painter first, so that a wrong upload or quad is not mistaken for a wrong copy.
    // The target starts with alpha 0, which shows that alpha is copied too.
    ExpectPicture(Read(source), picture, 0, "source");
    filters->Copy(source, target);
    ExpectPicture(Read(target), picture, 0, "copy");
    EXPECT_EQ(counter.draws, 1);
    // The pass leaves the device drawing into the window again.
    EXPECT_EQ(device->GetRenderTargetCount(), 0);
    // A viewport left at the target's size would read 16 and 8 here, and the next drawing into the
    // window would fill just its corner.
    Math::Rect viewport;
    device->GetViewports(1, &viewport);
    EXPECT_EQ(viewport.right, 800);
    EXPECT_EQ(viewport.bottom, 600);
}

TEST_F(FiltersTest, ABlurPassTakesFourTapsAlongItsDirectionCentredOnEachPixel)
{
    // The expected values follow from taps at 1 and 3 times the radius on both sides, weighing 1/3
    // and 1/6. With radius 1 they hit texels exactly: 240 gives 80 at distance 1 and 40 at
    // distance 3. With radius 0.5 they fall between texels and linear filtering halves them:
    // distance 0 gets 1/6 + 1/6 = 1/3 (80), distance 1 gets 1/6 + 1/12 = 1/4 (60), distance 2 gets
    // 1/12 (20).
    const struct
    {
        float radius;
        bool horizontal;
        std::vector<int> expected;
    } cases[] = {
        {0.5f, true, {0, 0, 0, 0, 0, 0, 20, 60, 80, 60, 20}},
        {1.0f, true, {0, 0, 0, 0, 0, 40, 0, 80, 0, 80, 0, 40}},
        // Vertically, a line at row 4 of the 8 rows.
        {0.5f, false, {0, 0, 20, 60, 80, 60, 20, 0}},
        {1.0f, false, {0, 40, 0, 80, 0, 80, 0, 40}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.horizontal ? "horizontal" : "vertical") + ", radius " +
                     std::to_string(c.radius));
        // The line lies far enough from the borders for its whole spread to fit: at most 3 pixels
        // away, it covers columns 5 to 11 or rows 1 to 7. The result thus contains the full 240,
        // and nothing is lost at an edge.
        std::vector<int> line(c.horizontal ? kWidth : kHeight, 0);
        line[c.horizontal ? 8 : 4] = 240;
        Framebuffer* source = Make(Stripes(line, c.horizontal));
        // Blue with alpha 0 differs from the expected red on opaque black in two channels, so an
        // unwritten pixel fails the comparison.
        Framebuffer* target = Make(Uniform({0, 0, 255, 0}));
        // BlurPass takes its step in texture coordinates, so a radius in pixels is divided by the
        // size along that axis: radius 1 is 0.0625 across 16 columns and 0.125 across 8 rows.
        const Math::Vector2t<float> direction = c.horizontal ? Math::Vector2t<float>(c.radius / kWidth, 0)
                                                             : Math::Vector2t<float>(0, c.radius / kHeight);
        filters->BlurPass(source, target, direction);
        ExpectPicture(Read(target), Stripes(c.expected, c.horizontal), 1, "blur pass");
        // Black with alpha 255 blurs to itself, so every pixel was written and alpha stays 255.
    }
}

// The blur of one texel of 240 at (8, 4) with radius 0.5 and one pass each way: the kernel (1/12, 1/4, 1/3,
// 1/4, 1/12) in both directions, through an 8-bit temporary.
Picture BlurredTexel()
{
    // These are the weights of the radius 0.5 case of the blur pass test, 20, 60, 80, 60 and 20
    // out of 240. They add up to 1, so an even area keeps its colour.
    const double kernel[5] = {1.0 / 12, 1.0 / 4, 1.0 / 3, 1.0 / 4, 1.0 / 12};
    Picture expected = Uniform({0, 0, 0, 255});
    for (int dy = -2; dy <= 2; dy++)
        for (int dx = -2; dx <= 2; dx++)
        {
            // Rounded between the passes because the temporary stores whole 8-bit values. The
            // centre becomes 240 / 3 = 80 and then 26.67, rounded to 27; a corner of the 5 x 5
            // area becomes 20 and then 1.67, rounded to 2.
            const double horizontal = std::round(240 * kernel[dx + 2]);
            expected[(4 + dy) * kWidth + 8 + dx][0] =
                static_cast<int>(std::round(horizontal * kernel[dy + 2]));
        }
    return expected;
}

TEST_F(FiltersTest, BlurIsSeparableAndWorksInPlace)
{
    Picture texel = Uniform({0, 0, 0, 255});
    texel[4 * kWidth + 8] = {240, 0, 0, 255};
    const Picture expected = BlurredTexel();
    // Pins the helper to values worked out by hand, so that a mistake in its indexing cannot agree
    // with a mistake in the blur. The right neighbour is 60 / 3 and the upper one 80 / 4, both 20.
    EXPECT_EQ(expected[4 * kWidth + 8][0], 27);
    EXPECT_EQ(expected[4 * kWidth + 9][0], 20);
    EXPECT_EQ(expected[3 * kWidth + 8][0], 20);

    Framebuffer* source = Make(texel);
    Framebuffer* target = Make(Uniform({0, 0, 255, 0}));
    filters->Blur(source, target, 0.5f, 1);
    ExpectPicture(Read(target), expected, 1, "blur");
    ExpectPicture(Read(source), texel, 0, "source after the blur");

    // Source and target may be the same here, unlike in Copy and BlurPass, which throw in that
    // case. The horizontal pass reads the framebuffer into a temporary and the vertical pass
    // writes it back, so it is not read and drawn into at once.
    Framebuffer* inPlace = Make(texel);
    filters->Blur(inPlace, inPlace, 0.5f, 1);
    ExpectPicture(Read(inPlace), expected, 1, "blur in place");
}

TEST_F(FiltersTest, OnePassEachWayDrawsTwiceThroughOneTemporaryAndTheTemporariesReturnToThePool)
{
    Framebuffer* source = Make(Stripes({0, 0, 0, 0, 0, 0, 0, 0, 240}, true));
    Framebuffer* target = Make(Uniform({0, 0, 255, 0}));
    // Two free instances of the temporaries' description, marked green, taken by the blur first.
    {
        Framebuffer first(kWidth, kHeight, 0, PixelFormatRGBA8, false, false);
        Framebuffer second(kWidth, kHeight, 0, PixelFormatRGBA8, false, false);
        // Both are locked at the same time, because the pool would hand the same instance to the
        // second if the first were already free. Clear needs the lock as well; on an unlocked
        // framebuffer it does nothing.
        first.Lock();
        second.Lock();
        first.Clear(ClearFlagColor, 0, 1, 0, 1, 1, 0);
        second.Clear(ClearFlagColor, 0, 1, 0, 1, 1, 0);
        first.Unlock();
        second.Unlock();
    }
    const int instances = proxy->GetInstanceCount();
    // The source, the target and the two green ones.
    EXPECT_EQ(instances, 4);

    filters->Blur(source, target, 0.5f, 1);
    EXPECT_EQ(counter.draws, 2);
    EXPECT_EQ(proxy->GetInstanceCount(), instances);
    // The stripes are the same in all rows and the weights add up to 1, so the vertical pass
    // changes nothing. The target therefore equals the horizontal pass, which is also what the
    // first temporary has to hold below.
    ExpectPicture(Read(target), Stripes({0, 0, 0, 0, 0, 0, 20, 60, 80, 60, 20}, true), 1, "target");
    // Both temporaries are free again: two more locks take them, the first holding the horizontal pass, the
    // second untouched.
    Framebuffer first(kWidth, kHeight, 0, PixelFormatRGBA8, false, false);
    Framebuffer second(kWidth, kHeight, 0, PixelFormatRGBA8, false, false);
    first.Lock();
    second.Lock();
    EXPECT_EQ(proxy->GetInstanceCount(), instances);
    ExpectPicture(Read(&first), Stripes({0, 0, 0, 0, 0, 0, 20, 60, 80, 60, 20}, true), 1, "first temporary");
    // Still green with alpha 255: the blur locks the second temporary even for one pass each way
    // but does not draw into it.
    ExpectPicture(Read(&second), Uniform({0, 255, 0, 255}), 0, "second temporary");
    first.Unlock();
    second.Unlock();

    // Repeated blurs, also with more passes, take the same two instances.
    for (int passes : {1, 2, 3})
        filters->Blur(source, target, 1.0f, passes);
    // The first blur drew 2 times, and 1, 2 and 3 passes add 2, 4 and 6, which makes 14. No Make
    // came in between to reset the count.
    EXPECT_EQ(counter.draws, 2 + 2 + 4 + 6);
    EXPECT_EQ(proxy->GetInstanceCount(), instances);
}

TEST_F(FiltersTest, NoPassesDrawNothingButStillTakeTwoTemporaries)
{
    Framebuffer* source = Make(Uniform({240, 0, 0, 255}));
    Framebuffer* target = Make(Uniform({0, 0, 255, 255}));
    EXPECT_EQ(proxy->GetInstanceCount(), 2);
    filters->Blur(source, target, 1.0f, 0);
    EXPECT_EQ(counter.draws, 0);
    ExpectPicture(Read(target), Uniform({0, 0, 255, 255}), 0, "target");
    // Two temporaries were locked and given back.
    EXPECT_EQ(proxy->GetInstanceCount(), 4);
    Framebuffer first(kWidth, kHeight, 0, PixelFormatRGBA8, false, false);
    Framebuffer second(kWidth, kHeight, 0, PixelFormatRGBA8, false, false);
    // Locked together, the two need both free instances. Had the blur kept one of its temporaries,
    // the pool would have had to make a fifth.
    first.Lock();
    second.Lock();
    EXPECT_EQ(proxy->GetInstanceCount(), 4);
    first.Unlock();
    second.Unlock();
}

TEST_F(FiltersTest, AddWeighsTwoPicturesAndMultiplyTakesTheirProduct)
{
    Framebuffer* a = Make(Uniform({200, 100, 40, 255}));
    Framebuffer* b = Make(Uniform({100, 200, 80, 255}));
    Framebuffer* target = Make(Uniform({0, 0, 0, 0}));
    // Each channel is a * 0.5 + b * 0.25: red 100 + 25 = 125, green 50 + 50 = 100, blue 20 + 20 =
    // 40, alpha 127.5 + 63.75 = 191.25, stored as 191.
    filters->Add(a, b, target, Math::Vector4t<float>(0.5f, 0.5f, 0.5f, 0.5f),
                 Math::Vector4t<float>(0.25f, 0.25f, 0.25f, 0.25f));
    ExpectPicture(Read(target), Uniform({125, 100, 40, 191}), 1, "add");
    filters->Add(a, b, target, Math::Vector4t<float>(1, 1, 1, 1), Math::Vector4t<float>(0, 0, 0, 0));
    ExpectPicture(Read(target), Uniform({200, 100, 40, 255}), 0, "add of a alone");

    // The first operand of Multiply is a plain texture, which needs no lock; the second is a
    // framebuffer and is bound as a texture for the pass.
    Managed<Texture2D> picture(device->CreateTexture2D(kWidth, kHeight, PixelFormatRGBA8, false));
    picture->SetData(0, Bytes(Uniform({200, 100, 40, 255})).data(), false);
    Framebuffer* factor = Make(Uniform({128, 255, 51, 255}));
    // Channels multiply as fractions of 255: red 200 * 128 / 255 = 100.4, green 100 * 255 / 255 =
    // 100, blue 40 * 51 / 255 = 8. The last argument scales the product, as the factor 0.5 for
    // green below turns 100 into 50.
    filters->Multiply(picture.Get(), factor, target, Math::Vector4t<float>(1, 1, 1, 1));
    ExpectPicture(Read(target), Uniform({100, 100, 8, 255}), 1, "multiply");
    Framebuffer* white = Make(Uniform({255, 255, 255, 255}));
    filters->Multiply(picture.Get(), white, target, Math::Vector4t<float>(1, 0.5f, 1, 1));
    ExpectPicture(Read(target), Uniform({200, 50, 40, 255}), 1, "multiply by white and a factor");
}

TEST_F(FiltersTest, TheFiltersQuadShowsATextureTheRightWayUpAndTheStreamsFullscreenQuadUpsideDown)
{
    // Green grows by 32 a row, from 0 at the top to 224 at the bottom, so a vertical flip is
    // visible everywhere. The largest values, 240, 224 and 176, still fit a byte.
    Picture picture;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++)
            picture.push_back({x * 16, y * 32, (x + y) * 8, 255});
    Picture upsideDown;
    for (int y = kHeight - 1; y >= 0; y--)
        upsideDown.insert(upsideDown.end(), picture.begin() + y * kWidth, picture.begin() + (y + 1) * kWidth);
    Managed<Texture2D> texture(device->CreateTexture2D(kWidth, kHeight, PixelFormatRGBA8, false));
    texture->SetData(0, Bytes(picture).data(), false);
    Framebuffer* white = Make(Uniform({255, 255, 255, 255}));
    Framebuffer* target = Make(Uniform({0, 0, 0, 0}));

    // White and a factor of 1 leave the texture's values as they are, so this pass shows nothing
    // but how the filters' quad maps the texture.
    filters->Multiply(texture.Get(), white, target, Math::Vector4t<float>(1, 1, 1, 1));
    ExpectPicture(Read(target), picture, 0, "quad of the filters");

    // The same texture goes through the painter's program and state, so the quad is all that
    // differs from what Make draws. Code that swaps one quad for the other has to turn v around.
    Utils::GeoStream stream(device, 6);
    painter->Framebuffer.Push(target);
    painter->DiffuseMap.Push(texture.Get());
    painter->Begin();
    stream.DrawFullscreenQuad(0, 0, 0, 0);
    painter->End();
    painter->DiffuseMap.Pop();
    painter->Framebuffer.Pop();
    ExpectPicture(Read(target), upsideDown, 0, "full-screen quad of the stream");
}

TEST_F(FiltersTest, FailuresGiveTheFramebuffersMessagesAndLeaveNothingBound)
{
    Framebuffer* a = Make(Uniform({10, 20, 30, 255}));
    Framebuffer* b = Make(Uniform({40, 50, 60, 255}));
    // Not locked, it takes no instance from the pool and leaves the instance count below alone.
    Framebuffer unlocked(kWidth, kHeight, 0, PixelFormatRGBA8, false, false);
    Managed<Texture2D> picture(device->CreateTexture2D(kWidth, kHeight, PixelFormatRGBA8, false));
    const Math::Vector4t<float> one(1, 1, 1, 1);
    // The messages show the order inside a pass: sources are bound as textures before the target
    // is bound, so a target that is also a source fails as already bound as a texture. The texts
    // are compared letter for letter, spelling included.
    const struct
    {
        const char* what;
        std::function<void()> action;
        const char* message;
    } cases[] = {
        {"copy onto its source", [&] { filters->Copy(a, a); },
         "Framebuffer::BindAsFramebuffer(): Allready bound as texture"},
        {"blur pass onto its source", [&] { filters->BlurPass(a, a, Math::Vector2t<float>(0.1f, 0)); },
         "Framebuffer::BindAsFramebuffer(): Allready bound as texture"},
        {"add of one picture twice", [&] { filters->Add(a, a, b, one, one); },
         "Framebuffer::BindAsTexture(): Already bound as texture"},
        {"add onto its first picture", [&] { filters->Add(a, b, a, one, one); },
         "Framebuffer::BindAsFramebuffer(): Allready bound as texture"},
        {"multiply onto its picture", [&] { filters->Multiply(picture.Get(), b, b, one); },
         "Framebuffer::BindAsFramebuffer(): Allready bound as texture"},
        {"copy of an unlocked source", [&] { filters->Copy(&unlocked, a); },
         "Framebuffer::BindAsTexture(): Must be locked first"},
        {"copy onto an unlocked target", [&] { filters->Copy(a, &unlocked); },
         "Framebuffer::BindAsFramebuffer(): Must be locked first"},
        {"blur of an unlocked source", [&] { filters->Blur(&unlocked, a, 1, 1); },
         "Framebuffer::BindAsTexture(): Must be locked first"},
    };
    const int instances = proxy->GetInstanceCount();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MessageOf(c.action), c.message);
        EXPECT_EQ(device->GetRenderTargetCount(), 0);
        // Nothing stays bound or pushed: the next pass works on the same framebuffers.
        filters->Copy(a, b);
        ExpectPicture(Read(b), Uniform({10, 20, 30, 255}), 0, "copy after the failure");
        // Gives b its first colour again after the copy, so the next row starts from the same two
        // pictures.
        b->Clear(ClearFlagColor, 40 / 255.0f, 50 / 255.0f, 60 / 255.0f, 1, 1, 0);
    }
    // The blur's temporaries went back to the pool.
    Framebuffer first(kWidth, kHeight, 0, PixelFormatRGBA8, false, false);
    Framebuffer second(kWidth, kHeight, 0, PixelFormatRGBA8, false, false);
    first.Lock();
    second.Lock();
    // The failed blur had already locked two temporaries when its first pass threw, which added
    // two instances. These two locks reuse them; temporaries kept by the blur would have brought
    // the count to instances + 4.
    EXPECT_EQ(proxy->GetInstanceCount(), instances + 2);
    first.Unlock();
    second.Unlock();
    a->Unlock();
    b->Unlock();
}

// A device that takes neither shading language.
class NoShaderDevice : public Testing::FakeDevice
{
public:
    // Refuses whatever it is asked and notes the question, so the test can check which languages
    // were tried and in what order.
    bool SupportsShaderLanguage(ShaderLanguage language) override
    {
        asked.push_back(language);
        return false;
    }
    std::vector<int> asked;
};

// Needs neither window nor GPU. The constructor asks for Cg first and for HLSL after the refusal,
// and throws once both are refused.
TEST(FiltersConstructionTest, ADeviceWithoutCgOrHlslIsRefused)
{
    NoShaderDevice device;
    EXPECT_EQ(MessageOf([&] { Utils::Effects::Filters filters(&device); }),
              "Effects::Filters requires a graphics device with CG/HLSL support (for now)");
    EXPECT_EQ(device.asked, std::vector<int>({ShaderLanguageCg, ShaderLanguageHLSL}));
}

} // namespace
