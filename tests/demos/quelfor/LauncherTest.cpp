// The launcher's lists without a display: resolutions from a table of display modes (duplicates of
// other depths or rates once, nothing below 640 x 480, the screen's line as the default), the aspect
// ratio closest to the screen's, the antialiasing level that OK takes of what an adapter makes, and the
// demo's settings before the launcher.
#include "demos/quelfor/Launcher.h"
#include "demos/quelfor/Demo.h"
#include "tests/korvan/graphics/d3d9/RecordingDirect3D.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
struct Mode
{
    DWORD width, height, bits, rate;
};

std::vector<Mode> modes;

BOOL WINAPI FromTable(LPCSTR device, DWORD index, DEVMODEA* mode)
{
    if (device || index >= modes.size())
        return FALSE;
    mode->dmPelsWidth = modes[index].width;
    mode->dmPelsHeight = modes[index].height;
    mode->dmBitsPerPel = modes[index].bits;
    mode->dmDisplayFrequency = modes[index].rate;
    return TRUE;
}

class LauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LauncherResolutions.Clear();
        LauncherAspectRatios.Clear();
    }

    static std::vector<std::string> Lines(const Korvan::Array<Korvan::String>& lines)
    {
        std::vector<std::string> all;
        for (int i = 0; i < lines.GetCount(); ++i)
            all.push_back(lines[i].GetCString());
        return all;
    }
};

TEST_F(LauncherTest, ModesOfOtherDepthsOrRatesAppearOnceAndNothingBelow640By480)
{
    modes = {{320, 240, 32, 60},   {640, 400, 32, 60}, {640, 480, 16, 60},  {640, 480, 32, 60},
             {800, 600, 32, 60},   {800, 600, 32, 75}, {1024, 768, 32, 60}, {1280, 1024, 16, 60},
             {1280, 1024, 32, 85}, {639, 480, 32, 60}, {640, 479, 32, 60}};
    Korvan::Array<Korvan::String> lines;
    EXPECT_EQ(3, CollectResolutions(FromTable, 1280, 1024, lines));
    EXPECT_EQ((std::vector<std::string>{"640x480", "800x600", "1024x768", "1280x1024"}), Lines(lines));
    ASSERT_EQ(4, LauncherResolutions.GetCount());
    EXPECT_EQ(2, FindResolution(1024, 768));
    EXPECT_EQ(-1, FindResolution(768, 1024));
    EXPECT_EQ(-1, FindResolution(320, 240));
}

TEST_F(LauncherTest, TheScreensLineIsTheDefaultAndLineZeroWhenItIsNotAMode)
{
    modes = {{800, 600, 32, 60}, {1366, 768, 32, 60}, {1920, 1080, 32, 60}};
    Korvan::Array<Korvan::String> lines;
    EXPECT_EQ(1, CollectResolutions(FromTable, 1366, 768, lines));
    LauncherResolutions.Clear();
    Korvan::Array<Korvan::String> again;
    EXPECT_EQ(0, CollectResolutions(FromTable, 1600, 900, again));
    // No mode at all (the offscreen driver), or a screen below 640 x 480: no line.
    LauncherResolutions.Clear();
    modes = {{320, 240, 32, 60}};
    Korvan::Array<Korvan::String> none;
    EXPECT_EQ(0, CollectResolutions(FromTable, 320, 240, none));
    EXPECT_EQ(0, none.GetCount());
    EXPECT_EQ(0, LauncherResolutions.GetCount());
}

TEST_F(LauncherTest, TheClosestAspectRatioOfTheScreenIsTheDefault)
{
    const int ratios[][2] = {{4, 3}, {5, 4}, {16, 9}, {16, 10}, {2, 1}, {3, 2},
                             {3, 4}, {4, 5}, {9, 16}, {10, 16}, {1, 2}, {2, 3}};
    for (const auto& ratio : ratios)
        LauncherAspectRatios.Add(Korvan::Math::Vector2t<int>(ratio[0], ratio[1]));
    struct Case
    {
        int width, height, line;
    } cases[] = {
        {1280, 1024, 1},
        {1680, 1050, 3},
        {1366, 768, 2},
        {1024, 768, 0},
        {1600, 800, 4},
        {768, 1024, 6},
        {800, 1600, 10},
        {1920, 1080, 2},
        {320, 240, 0},
        // No screen (0 x 0): nothing is closer than the start, line 0.
        {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.line, ClosestAspectRatio(c.width, c.height)) << c.width << "x" << c.height;
}

// Against an adapter that answers from a table, so that it holds whatever the GL driver makes.
TEST_F(LauncherTest, TheLevelTakenIsTheHighestLineAtOrBelowTheChosenOneThatEverySurfaceIsMadeWith)
{
    struct Adapter
    {
        const char* name;
        D3DFORMAT display;
        std::set<int> displayCounts, framebufferCounts, depthCounts;
        // Chosen level, level taken.
        std::vector<std::pair<int, int>> levels;
    };
    const std::set<int> none, upTo4 = {2, 4}, upTo8 = {2, 4, 8}, upTo8Each = {2, 3, 4, 5, 6, 7, 8};
    const Adapter adapters[] = {
        {"up to 4 samples", D3DFMT_X8R8G8B8, upTo4, upTo4, upTo4, {{8, 4}, {6, 4}, {4, 4}, {2, 2}, {0, 0}}},
        {"no multisampling", D3DFMT_X8R8G8B8, none, none, none, {{8, 0}, {4, 0}, {2, 0}, {0, 0}}},
        {"2, 4 and 8 samples but not 6", D3DFMT_X8R8G8B8, upTo8, upTo8, upTo8, {{8, 8}, {6, 4}}},
        {"every count from 2 to 8", D3DFMT_X8R8G8B8, upTo8Each, upTo8Each, upTo8Each, {{8, 8}, {6, 6}}},
        {"a depth-stencil buffer of 2 samples at most", D3DFMT_X8R8G8B8, upTo8, upTo8, {2}, {{8, 2}, {4, 2}}},
        {"no multisampled framebuffer", D3DFMT_X8R8G8B8, upTo8, none, upTo8, {{8, 0}, {2, 0}}},
        // The back buffer takes the display's format, whatever it is.
        {"a 16-bit display of 2 samples at most", D3DFMT_R5G6B5, {2}, upTo8, upTo8, {{8, 2}, {4, 2}}},
    };
    for (const Adapter& a : adapters)
        for (const std::pair<int, int>& level : a.levels)
        {
            Testing::RecordingDirect3D direct3d;
            direct3d.displayFormat = a.display;
            direct3d.sampleCounts[a.display] = a.displayCounts;
            direct3d.sampleCounts[D3DFMT_A8R8G8B8] = a.framebufferCounts;
            direct3d.sampleCounts[D3DFMT_D24S8] = a.depthCounts;
            if (a.display != D3DFMT_X8R8G8B8)
                direct3d.sampleCounts[D3DFMT_X8R8G8B8] = upTo8;
            EXPECT_EQ(level.second, MadeMultiSamples(&direct3d, level.first))
                << a.name << ": " << level.first << " chosen";
            for (const auto& question : direct3d.multiSampleQuestions)
            {
                EXPECT_EQ(0u, question.adapter);
                EXPECT_EQ(D3DDEVTYPE_HAL, question.type);
                EXPECT_FALSE(question.windowed) << "multisampling is for full screen";
            }
        }
    // Without a Direct3D runtime the device's creation says so.
    EXPECT_EQ(8, MadeMultiSamples(nullptr, 8));
}

TEST_F(LauncherTest, TheDemoStartsWithItsTitleAndTheSquareAspect)
{
    Demo demo;
    EXPECT_STREQ(Demo::Title, demo.GetTitle().GetCString());
    EXPECT_EQ(1.0f, demo.GetPhysicalAspectRatio());
    EXPECT_EQ(800, demo.GetResolution().x);
    EXPECT_EQ(600, demo.GetResolution().y);
}
} // namespace
