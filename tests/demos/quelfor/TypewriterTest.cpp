// The typewriter on the headless Direct3D 9 device with a DejaVu font, seen by its camera set through the
// probes, counted in lit pixels of a 320 x 180 framebuffer: the first glyph at double size and full colour
// at time 0 and shrinking and fading as it is typed, nothing before the page starts, after it ends or on
// page 0, the same frame for the same time also after scrubbing, the stacks as they were; and the rules of
// the page texts.
#include "DemoFixture.h"

#include "demos/quelfor/Typewriter.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/render/State.h"

#include <algorithm>
#include <cctype>
#include <memory>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace DemoTest;

namespace
{

const int kWidth = 320, kHeight = 180;

struct Lit
{
    int count = 0;
    int left = kWidth, right = -1, top = kHeight, bottom = -1;
    int brightest = 0;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

class TypewriterTest : public DemoFixture
{
protected:
    void SetUp() override
    {
        files->files["typewriter.ttf"] = ReadFile(kFontPath);
        files->files["typewriter.cg"] = Text(kTypewriterProgram);
        Start(kWidth, kHeight);
        // Looking along +Y (a turn of 270 degrees) at the plane of the text from 400 units away, +X to the
        // right and +Z up.
        ProbeValue<float>("Typewriter.Camera.Position.x").SetValue(60);
        ProbeValue<float>("Typewriter.Camera.Position.y").SetValue(-400);
        ProbeValue<float>("Typewriter.Camera.Position.z").SetValue(20);
        ProbeValue<float>("Typewriter.Camera.Turn").SetValue(270);
        ProbeValue<float>("Typewriter.Camera.Fov").SetValue(60);
        typewriter = new Typewriter(app);
        target = std::make_unique<Framebuffer>(kWidth, kHeight, 0, Graphics::PixelFormatRGBA8, true, false);
        target->Lock();
        state.GraphicsDevice.Push(app->GetGraphicsDevice());
        state.Framebuffer.Push(target.get());
    }

    void TearDown() override
    {
        typewriter = nullptr;
        target.reset();
        DemoFixture::TearDown();
    }

    std::vector<Pixel> Frame(int page, float time)
    {
        ProbeValue<int>("Typewriter.String").SetValue(page);
        ProbeValue<float>("Typewriter.Time").SetValue(time);
        target->Clear(7, 0, 0, 0, 0, 1, 0);
        typewriter->Render(&state);
        return Read(target.get());
    }

    static Lit Count(const std::vector<Pixel>& pixels)
    {
        Lit lit;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const Pixel& p = pixels[static_cast<size_t>(y) * kWidth + x];
                const int m = std::max({p[0], p[1], p[2], p[3]});
                if (m == 0)
                    continue;
                lit.count++;
                lit.brightest = std::max(lit.brightest, m);
                lit.left = std::min(lit.left, x);
                lit.right = std::max(lit.right, x);
                lit.top = std::min(lit.top, y);
                lit.bottom = std::max(lit.bottom, y);
            }
        return lit;
    }

    // The typing time of the first character, as the generator gives it.
    static float FirstDuration()
    {
        const uint32_t r = 13373u * 1337u + 162341u;
        return static_cast<float>((r & 0xFFFF) / 65535.0) * 0.3f + 0.05f;
    }

    Managed<Typewriter> typewriter;
    std::unique_ptr<Framebuffer> target;
    State state;
};

TEST_F(TypewriterTest, TheFirstGlyphComesUpLargeAndBrightAndSettles)
{
    const float d = FirstDuration();
    // f is 1 at time 0 and 0.5 halfway through the first character.
    const Lit start = Count(Frame(1, 0));
    const Lit half = Count(Frame(1, d / 2));
    ASSERT_GT(start.count, 50);
    ASSERT_GT(half.count, 20);
    EXPECT_EQ(255, start.brightest);
    EXPECT_NEAR(128, half.brightest, 8);
    // Enlarged by 1 + f about its centre.
    EXPECT_NEAR(2.0 / 1.5, static_cast<double>(start.Width()) / half.Width(), 0.12);
    EXPECT_NEAR(2.0 / 1.5, static_cast<double>(start.Height()) / half.Height(), 0.12);
    EXPECT_NEAR(start.left + start.right, half.left + half.right, 3);
    EXPECT_NEAR(start.top + start.bottom, half.top + half.bottom, 3);
    // Typed: the first glyph at its own size in full colour beside the start of the second.
    const Lit typed = Count(Frame(1, d + 0.01f));
    EXPECT_EQ(255, typed.brightest);
}

TEST_F(TypewriterTest, NothingBeforeThePageStartsAfterItEndsOrOnNoPage)
{
    struct Case
    {
        const char* name;
        int page;
        float time;
    };
    const std::vector<Case> cases = {
        {"before the start", 1, -0.01f},
        {"long after the end", 1, 1000},
        {"past the end of the report", 9, 5000},
        {"page 0", 0, 1},
        {"page 15", 15, 1},
        {"page -3", -3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(0, Count(Frame(c.page, c.time)).count);
    }
}

TEST_F(TypewriterTest, PageZeroTouchesNoStackAndOthersPopWhatTheyPush)
{
    Math::Matrix4 view = Math::Matrix4::CreateIdentity();
    view[12] = 5;
    state.View.SetTop(view);
    state.RasterizerState.Peek().cullFace = Graphics::CullFaceBack;
    auto counts = [&]
    {
        return std::vector<int>{state.GraphicsProgram.GetCount(),   state.DiffuseMap.GetCount(),
                                state.DepthStencilState.GetCount(), state.BlendState.GetCount(),
                                state.RasterizerState.GetCount(),   state.View.GetCount(),
                                state.Projection.GetCount(),        state.Framebuffer.GetCount()};
    };
    const std::vector<int> before = counts();
    Frame(0, 3);
    EXPECT_EQ(before, counts());
    EXPECT_EQ(5, state.View.Peek()[12]);
    EXPECT_EQ(Graphics::CullFaceBack, state.RasterizerState.Peek().cullFace);

    Frame(1, 3);
    EXPECT_EQ(before, counts());
    // The view and the cull mode keep the typewriter's values.
    EXPECT_NE(5, state.View.Peek()[12]);
    EXPECT_EQ(Graphics::CullFaceNone, state.RasterizerState.Peek().cullFace);
    EXPECT_FALSE(state.BlendState.Peek().enabled);
}

TEST_F(TypewriterTest, TheSameTimeGivesTheSameFrameAlsoAfterScrubbingBack)
{
    for (int page : {1, 9, 12})
    {
        SCOPED_TRACE(page);
        const std::vector<Pixel> first = Frame(page, 4.3f);
        EXPECT_GT(Count(first).count, 0);
        EXPECT_EQ(first, Frame(page, 4.3f));
        Frame(page, 9.0f);
        Frame(page, 0.2f);
        EXPECT_EQ(first, Frame(page, 4.3f));
    }
}

TEST_F(TypewriterTest, EveryPageTypesToTheEndWithinTheStream)
{
    for (int page = 1; page < Typewriter::PageCount; ++page)
        for (float time = 0; time < 200; time += 7.5f)
            EXPECT_EQ("(no exception)", MessageOf([&] { Frame(page, time); })) << page << " at " << time;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (char c : text)
    {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

std::string Trimmed(const std::string& line)
{
    size_t end = line.find_last_not_of(' ');
    return end == std::string::npos ? "" : line.substr(0, end + 1);
}

TEST(TypewriterPages, ThePagesKeepTheirRoles)
{
    EXPECT_STREQ("void", Typewriter::GetPage(0).GetCString());
    for (int page = 1; page < Typewriter::PageCount; ++page)
    {
        SCOPED_TRACE(page);
        const std::string text = Typewriter::GetPage(page).GetCString();
        int visible = 0;
        for (char c : text)
        {
            EXPECT_TRUE(c == '\n' || (c >= 32 && c <= 126)) << static_cast<int>(c);
            visible += c != '\n' && c != ' ';
        }
        EXPECT_LT(visible, 1666);
        // A run of blanks holds the page on screen; page 10 has a newline after it.
        const std::string ending = page == 10 ? std::string(8, ' ') + "\n" : std::string(8, ' ');
        ASSERT_GT(text.size(), ending.size());
        EXPECT_EQ(ending, text.substr(text.size() - ending.size()));
        std::vector<std::string> lines = Lines(text);
        if (page == 10)
            lines.pop_back();
        const std::string first = lines[0];
        switch (page)
        {
        case 1:
        case 8:
        case 10:
        case 11:
            ASSERT_EQ(2u, lines.size());
            ASSERT_EQ(5u, first.size());
            EXPECT_TRUE(std::isdigit(first[0]) && std::isdigit(first[1]) && first[2] == ':' &&
                        std::isdigit(first[3]) && std::isdigit(first[4]))
                << first;
            EXPECT_NE("", Trimmed(lines[1]));
            break;
        case 9:
            EXPECT_GT(lines.size(), 8u);
            EXPECT_NE("", Trimmed(lines.back()));
            break;
        case 12:
        case 13:
        case 14:
            EXPECT_EQ(page == 12 ? "code:" : page == 13 ? "gfx:" : "music:", first);
            EXPECT_GE(lines.size(), 2u);
            for (size_t i = 1; i < lines.size(); ++i)
                EXPECT_NE("", Trimmed(lines[i]));
            break;
        default:
            EXPECT_EQ(1u, lines.size());
            EXPECT_NE("", Trimmed(first));
            break;
        }
    }
}

} // namespace
