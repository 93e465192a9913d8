// korvan-run's application on an archive the test makes: both passes of a frame read back from the back
// buffer (the picture's colours and the clear colour, each through the post effect, placed by the
// resolution and moved by the time), the pooled target reused, the chord streaming, and the messages of a
// missing archive or entry, and the frame loop ending on Escape or a closed window.
#include "tools/korvan-run/Showcase.h"
#include "korvan/core/Exception.h"
#include "korvan2utils/render/FramebufferProxy.h"
#include "korvan2utils/resources/ResourceProxy.h"
#include "tests/MessageOf.h"
#include "tests/korvan/graphics/EngineDrawing.h"
#include "tests/korvan/graphics/TestWindows.h"
#include "tests/korvan2utils/resources/ZipFixture.h"
#include "tools/korvan-run/Archive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Korvan;
using KorvanRun::Showcase;

namespace
{
using KorvanTest::MessageOf;
using KorvanTest::NoException;

const int Width = 64, Height = 48;

struct Colour
{
    int r, g, b;
};

Colour Unpack(uint32_t argb)
{
    return {static_cast<int>(argb >> 16 & 0xff), static_cast<int>(argb >> 8 & 0xff),
            static_cast<int>(argb & 0xff)};
}

// What the post effect makes of a colour in the middle of the picture, where it does not darken: red and
// blue swapped.
Colour Swapped(int r, int g, int b)
{
    return {b, g, r};
}

::testing::AssertionResult Near(Colour expected, Colour actual)
{
    if (std::abs(expected.r - actual.r) <= 1 && std::abs(expected.g - actual.g) <= 1 &&
        std::abs(expected.b - actual.b) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected (" << expected.r << ", " << expected.g << ", " << expected.b << "), read ("
           << actual.r << ", " << actual.g << ", " << actual.b << ")";
}

class ShowcaseTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scratch = new KorvanTest::ScratchFolder("korvan-run");
        entries = new std::vector<KorvanRun::ArchiveEntry>(KorvanRun::MakeEntries());
        KorvanRun::WriteArchive(scratch->File("whole.zip"), *entries);
    }

    static void TearDownTestSuite()
    {
        delete entries;
        delete scratch;
    }

    // An archive of every entry but the one named.
    static std::string ArchiveWithout(const std::string& name)
    {
        std::vector<KorvanRun::ArchiveEntry> kept;
        for (const KorvanRun::ArchiveEntry& entry : *entries)
            if (entry.name != name)
                kept.push_back(entry);
        std::string path = scratch->File("without-" + name + ".zip");
        KorvanRun::WriteArchive(path, kept);
        return path;
    }

    std::vector<uint32_t> BackBuffer(Showcase& showcase)
    {
        Graphics::Device* device = showcase.GetGraphicsDevice();
        return EngineDrawing::Read(device, device->GetBackBuffer());
    }

    static Colour At(const std::vector<uint32_t>& pixels, int x, int y)
    {
        return Unpack(pixels[y * Width + x]);
    }

    static KorvanTest::ScratchFolder* scratch;
    static std::vector<KorvanRun::ArchiveEntry>* entries;
};

KorvanTest::ScratchFolder* ShowcaseTest::scratch = nullptr;
std::vector<KorvanRun::ArchiveEntry>* ShowcaseTest::entries = nullptr;

TEST_F(ShowcaseTest, AFrameDrawsThePictureIntoThePooledTargetAndThatThroughThePostEffect)
{
    Showcase showcase;
    showcase.SetResolution(Width, Height);
    showcase.Open(scratch->File("whole.zip").c_str());
    showcase.Load();
    showcase.DrawFrame(0.0);
    std::vector<uint32_t> pixels = BackBuffer(showcase);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(Width * Height));

    // At time 0 the picture stands upright on a square of 0.6 x 48 = 28.8 pixels around the middle
    // (32, 24): from 17.6 to 46.4 across and from 9.6 to 38.4 down. The centres of its quadrants, the
    // white disc at its middle.
    const int quadrantX[] = {25, 39, 25, 39}, quadrantY[] = {17, 17, 31, 31};
    for (int q = 0; q < 4; ++q)
    {
        KorvanRun::Rgb c = KorvanRun::PictureQuadrant(q);
        EXPECT_TRUE(Near(Swapped(c.r, c.g, c.b), At(pixels, quadrantX[q], quadrantY[q]))) << "quadrant " << q;
    }
    EXPECT_TRUE(Near({255, 255, 255}, At(pixels, 32, 24)));

    // Around the square the clear colour, through the same swap; the square's edges where the resolution
    // puts them.
    const Colour clear = Swapped(Showcase::ClearRed, Showcase::ClearGreen, Showcase::ClearBlue);
    const int outsideX[] = {10, 17, 47, 53, 32, 32, 32}, outsideY[] = {24, 24, 24, 24, 9, 38, 40};
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(Near(clear, At(pixels, outsideX[i], outsideY[i]))) << outsideX[i] << ", " << outsideY[i];
    for (Colour inside : {At(pixels, 18, 24), At(pixels, 45, 24), At(pixels, 32, 10), At(pixels, 32, 37)})
        EXPECT_FALSE(Near(clear, inside)) << inside.r << ", " << inside.g << ", " << inside.b;

    // The corners darkened by the vignette.
    Colour corner = At(pixels, 0, 0);
    EXPECT_LT(corner.r, clear.r - 10);
    EXPECT_GT(corner.r, 0);
    EXPECT_LT(corner.b, clear.b);

    // Presenting works, and a later frame sways the picture: the middle stays white while a corner of the
    // square at time 0 is uncovered. The target comes from the pool again.
    EXPECT_TRUE(showcase.Update());
    showcase.DrawFrame(2.0);
    std::vector<uint32_t> later = BackBuffer(showcase);
    EXPECT_TRUE(Near({255, 255, 255}, At(later, 32, 24)));
    EXPECT_FALSE(Near(clear, At(pixels, 19, 11)));
    EXPECT_TRUE(Near(clear, At(later, 19, 11)));
    EXPECT_TRUE(showcase.Update());
    EXPECT_EQ(1, showcase.GetFramebufferProxy()->GetInstanceCount());
}

TEST_F(ShowcaseTest, TheChordStreamsFromTheArchive)
{
    Showcase showcase;
    showcase.SetResolution(Width, Height);
    showcase.Open(scratch->File("whole.zip").c_str());
    showcase.Load();
    ASSERT_NE(nullptr, showcase.GetOutlet());
    // The worker primes one block of 4096 frames and then keeps up with SDL's dummy output in real time.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (showcase.GetOutlet()->GetPosition() < 0.3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(showcase.GetOutlet()->GetPosition(), 0.3);
    EXPECT_FALSE(showcase.GetOutlet()->IsFinished());
}

TEST_F(ShowcaseTest, TheFrameLoopEndsOnAReleasedEscapeOrAClosedWindow)
{
    for (bool escape : {true, false})
    {
        SCOPED_TRACE(escape ? "Escape" : "window closed");
        {
            Showcase showcase;
            showcase.SetResolution(Width, Height);
            showcase.Open(scratch->File("whole.zip").c_str());
            showcase.Load();
            Uint32 window = TestWindows::SdlId(showcase.GetWindow());
            // The window procedure sees these inside the first frame's present.
            if (escape)
            {
                for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP})
                {
                    SDL_Event key = {};
                    key.type = type;
                    key.key.windowID = window;
                    key.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
                    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
                    key.key.keysym.sym = SDLK_ESCAPE;
                    ASSERT_EQ(1, SDL_PushEvent(&key));
                }
            }
            else
            {
                SDL_Event close = {};
                close.type = SDL_WINDOWEVENT;
                close.window.event = SDL_WINDOWEVENT_CLOSE;
                close.window.windowID = window;
                ASSERT_EQ(1, SDL_PushEvent(&close));
            }
            // The loop's own limit is the deadline: it ends long before, on the event, however slow the
            // machine (the clock also counts the loading above).
            const double limit = 600.0;
            showcase.Run(limit);
            EXPECT_LT(showcase.GetTime(), limit);
        }
        // Everything went with the application, the resource proxy too (the cached sound holds no
        // reference to it), so that the next application of the process loads through a proxy of its own.
        EXPECT_EQ("No global ResourceProxy set", MessageOf([] { Utils::ResourceProxy::GetGlobal(); }));
    }
}

TEST_F(ShowcaseTest, AMissingArchiveOrEntryFailsWithItsMessage)
{
    {
        Showcase showcase;
        std::string absent = scratch->File("absent.zip");
        EXPECT_EQ("Could not open Zip-archive: " + absent, MessageOf([&] { showcase.Open(absent.c_str()); }));
        EXPECT_FALSE(showcase.IsStarted());
    }
    for (const char* entry : {KorvanRun::PictureEntry, KorvanRun::PictureProgramEntry, KorvanRun::SoundEntry})
    {
        SCOPED_TRACE(entry);
        Showcase showcase;
        showcase.SetResolution(Width, Height);
        showcase.Open(ArchiveWithout(entry).c_str());
        EXPECT_TRUE(showcase.IsStarted());
        std::string message = MessageOf([&] { showcase.Load(); });
        EXPECT_EQ(0u, message.find(std::string("Descriptor '") + entry +
                                   "' could not be converted to an object: \n"))
            << message;
        EXPECT_NE(std::string::npos,
                  message.find(std::string("Couldn't locate file in zip-archive: ") + entry))
            << message;
    }
}

} // namespace
