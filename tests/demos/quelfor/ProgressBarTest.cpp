// The loading bar on the headless Direct3D 9 device at 320 x 160, read back from the back buffer: the white
// bar's right edge after each load for a table of cost files, what draws nothing, the started flag, a close
// request during loading, the costs reader on damaged streams, the references it holds.
#include "DemoFixture.h"

#include "demos/quelfor/ProgressBar.h"
#include "korvan/io/MemoryStream.h"
#include "korvan/platform/Window.h"
#include "korvan/platform/WindowProc.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/typography/FontFace.h"

#include <cstring>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace DemoTest;

namespace
{

const int kWidth = 320, kHeight = 160;

Bytes Costs(int32_t count, const std::vector<double>& costs)
{
    Bytes bytes(4);
    std::memcpy(bytes.data(), &count, 4);
    for (double cost : costs)
    {
        unsigned char raw[8];
        std::memcpy(raw, &cost, 8);
        bytes.insert(bytes.end(), raw, raw + 8);
    }
    return bytes;
}

// What one row through the middle of the bar shows: white pixels, grey pixels, and whether the rest is the
// clear colour.
struct Row
{
    int white = 0;
    int grey = 0;
    int other = 0;
};

class ProgressBarTest : public DemoFixture
{
protected:
    void SetUp() override
    {
        files->files["progressbar.cg"] = Text(kColourProgram);
        for (const char* name : {"a", "b", "c", "d", "e", "f"})
            files->files[name] = Text(name);
    }

    void Register()
    {
        Start(kWidth, kHeight);
        bar = new ProgressBar(app, &started);
        app->GetResourceProxy()->AddService(bar.Get());
    }

    void TearDown() override
    {
        bar = nullptr;
        DemoFixture::TearDown();
    }

    // An uncached load of a listed type, which the bar sees first.
    void LoadStream(const char* name) { Resource<IO::Stream, ResourceTypeInputStream> stream(name); }

    Row Middle()
    {
        const std::vector<Pixel> pixels = BackBuffer();
        Row row;
        for (int x = 0; x < kWidth; ++x)
        {
            const Pixel& p = pixels[static_cast<size_t>(kHeight / 2) * kWidth + x];
            if (p == Pixel{255, 255, 255, 255})
                row.white++;
            else if (p == Pixel{51, 51, 51, 255})
                row.grey++;
            else if (p != Pixel{0, 0, 0, 0})
                row.other++;
        }
        return row;
    }

    bool started = false;
    Managed<ProgressBar> bar;
};

// Each load moves the bar's right edge; the frame spans pixels 60 to 260, so 50 pixels are a quarter.
TEST_F(ProgressBarTest, EachUncachedLoadAdvancesTheBarByItsCost)
{
    struct Case
    {
        const char* name;
        bool present;
        Bytes file;
        std::vector<int> whiteAfterEachLoad;
    };
    const std::vector<Case> cases = {
        {"four equal costs", true, Costs(4, {1, 1, 1, 1}), {50, 100, 150, 200, 200}},
        {"unequal costs", true, Costs(3, {1, 2, 1}), {50, 150, 200, 200}},
        {"a cost above the rest is capped", true, Costs(2, {3, -1}), {200, 200}},
        {"a short file keeps the costs it holds", true, Costs(4, {1, 3}), {50, 200, 200}},
        {"a count without costs", true, Costs(0, {}), {0, 0}},
        {"an empty file", true, Bytes(), {0, 0}},
        {"a missing file", false, Bytes(), {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        files->files.erase("progressbar.bin");
        if (c.present)
            files->files["progressbar.bin"] = c.file;
        Register();
        const char* names[] = {"a", "b", "c", "d", "e", "f"};
        for (size_t i = 0; i < c.whiteAfterEachLoad.size(); ++i)
        {
            LoadStream(names[i]);
            const Row row = Middle();
            EXPECT_EQ(c.whiteAfterEachLoad[i], row.white) << "after load " << i + 1;
            EXPECT_EQ(200 - c.whiteAfterEachLoad[i], row.grey) << "after load " << i + 1;
            EXPECT_EQ(0, row.other);
        }
        // The bar works on the application's state in place: nothing stays pushed.
        State* state = app->GetState();
        EXPECT_EQ(1, state->DepthStencilState.GetCount());
        EXPECT_FALSE(state->DepthStencilState.Peek().depthTest);
        EXPECT_EQ(1, state->GraphicsProgram.GetCount());
        EXPECT_EQ(0, state->Framebuffer.GetCount());
        bar = nullptr;
        delete app;
        app = nullptr;
    }
}

TEST_F(ProgressBarTest, UnlistedTypesAndCachedRequestsDrawNothingAndTakeNoCost)
{
    files->files["progressbar.bin"] = Costs(4, {1, 1, 1, 1});
    files->files["font.ttf"] = ReadFile(kFontPath);
    Register();
    // The bytes are two loads of listed types: the buffer, and the stream it is read from.
    Resource<Buffer, ResourceTypeBuffer> fontBytes("font.ttf");
    EXPECT_EQ(100, Middle().white);

    Graphics::Device* device = app->GetGraphicsDevice();
    device->Clear(Graphics::ClearFlagColor, 1, 0, 0, 1, 1, 0);
    // A font face is not among the bar's types (its bytes are cached by now), and the second request for
    // the bytes is answered from the cache.
    Resource<Typography::FontFace, ResourceTypeFontFace> face("font.ttf:12");
    EXPECT_TRUE(face.IsValid());
    Resource<Buffer, ResourceTypeBuffer> again("font.ttf");
    const std::vector<Pixel> pixels = BackBuffer();
    EXPECT_EQ((Pixel{255, 0, 0, 255}), pixels[static_cast<size_t>(kHeight / 2) * kWidth + 100]);

    LoadStream("a");
    EXPECT_EQ(150, Middle().white);
}

TEST_F(ProgressBarTest, OnceStartedItOnlyFailsAndTheRealLoaderAnswers)
{
    files->files["progressbar.bin"] = Costs(4, {1, 1, 1, 1});
    Register();
    started = true;
    Graphics::Device* device = app->GetGraphicsDevice();
    device->Clear(Graphics::ClearFlagColor, 1, 0, 0, 1, 1, 0);

    Resource<IO::Stream, ResourceTypeInputStream> stream("a");
    char first = 0;
    EXPECT_EQ(1, stream.Get()->Read(&first, 1, 1));
    EXPECT_EQ('a', first);
    const std::string message =
        MessageOf([] { Resource<IO::Stream, ResourceTypeInputStream> missing("zzz"); });
    EXPECT_NE(std::string::npos, message.find("ProgressBar: ProgressBar not updated: Demo is running\n"))
        << message;
    EXPECT_EQ((Pixel{255, 0, 0, 255}), BackBuffer()[static_cast<size_t>(kHeight / 2) * kWidth + 100]);

    // Before the flag, the failure list names the bar's own message.
    started = false;
    const std::string drawing =
        MessageOf([] { Resource<IO::Stream, ResourceTypeInputStream> missing("yyy"); });
    EXPECT_NE(std::string::npos, drawing.find("ProgressBar: ProgressBar updated!\n")) << drawing;
}

// The device reports a close request once; the bar keeps it for the playback loop.
TEST_F(ProgressBarTest, ACloseRequestDuringLoadingIsKept)
{
    Register();
    EXPECT_FALSE(bar->IsQuitRequested());
    LoadStream("a");
    EXPECT_FALSE(bar->IsQuitRequested());
    WindowProc(app->GetWindow()->GetHandle(), WM_CLOSE, 0, 0);
    LoadStream("b");
    EXPECT_TRUE(bar->IsQuitRequested());
    EXPECT_TRUE(app->Update());
    LoadStream("c");
    EXPECT_TRUE(bar->IsQuitRequested());
}

TEST_F(ProgressBarTest, HoldsOneReferenceOnTheApplicationUntilTheProxyDropsIt)
{
    Register();
    EXPECT_EQ(2, app->GetReferenceCount());
    bar = nullptr;
    // The proxy still holds the service, and the service the application.
    EXPECT_EQ(2, app->GetReferenceCount());
}

TEST(ProgressBarCosts, ReadingStopsAtTheFirstMissingByteAndKeepsWhatCameBefore)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::vector<double> kept;
        bool throws;
    };
    Bytes cut = Costs(3, {1.5, 2.5, 4});
    cut.resize(cut.size() - 1);
    const std::vector<Case> cases = {
        {"whole", Costs(3, {1.5, 2.5, 4}), {1.5, 2.5, 4}, false},
        {"last cost cut", cut, {1.5, 2.5}, true},
        {"more entries than costs", Costs(1000000, {7}), {7}, true},
        {"negative count", Costs(-5, {7}), {}, false},
        {"count cut", Bytes{1, 0}, {}, true},
        {"nothing", Bytes(), {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IO::MemoryStream stream;
        if (!c.bytes.empty())
            stream.Write(c.bytes.data(), 1, static_cast<int>(c.bytes.size()));
        stream.Seek(IO::SeekOriginBegin, 0);
        Queue<double> costs;
        double total = 0;
        const std::string message = MessageOf([&] { ProgressBar::ReadCosts(&stream, costs, total); });
        EXPECT_EQ(c.throws, message != "(no exception)") << message;
        double sum = 0;
        for (double expected : c.kept)
        {
            ASSERT_FALSE(costs.IsEmpty());
            EXPECT_EQ(expected, costs.Dequeue());
            sum += expected;
        }
        EXPECT_TRUE(costs.IsEmpty());
        EXPECT_EQ(sum, total);
    }
}

} // namespace
