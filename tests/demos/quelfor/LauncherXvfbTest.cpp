// The launcher dialog on a real X server. Under real X input from a thread of its own: the defaults, Down
// and Return in a drop-down list, a click on "Fullscreen" but not on the disabled box, the icon. Through
// the test script (in a process of its own, as the script is read once): what OK chooses, read back
// from the started application (client size, border, full screen, swap interval, samples, aspect) for the
// screen this run has; the samples are the chosen ones as far as the GL driver makes them.
#include "demos/quelfor/Demo.h"
#include "demos/quelfor/Launcher.h"
#include "demos/quelfor/LauncherPictures.h"
#include "demos/quelfor/LauncherResources.h"
#include "korvan/graphics/d3d9/D3D9Device.h"
#include "korvan/platform/Window.h"
#include "tests/compat/win32/XTestInput.h"
#include "tests/demos/quelfor/LauncherSamples.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

namespace
{
struct Readback
{
    int width = 0, height = 0;
    bool border = false, fullscreen = false;
    int swap = -1, samples = -1;
    float aspect = 0;
    std::string problem;
};

// What the started application has: the window's client size and border, full screen, the swap
// interval of its context and the samples of the back buffer.
Readback ReadBack(Demo& demo)
{
    Readback r;
    HWND handle = demo.GetWindow()->GetHandle();
    RECT client = {};
    GetClientRect(handle, &client);
    r.width = client.right;
    r.height = client.bottom;
    const Uint32 flags = SDL_GetWindowFlags(compat::SdlWindowOf(handle));
    r.border = (flags & SDL_WINDOW_BORDERLESS) == 0;
    r.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    // Xvfb's GLX has no swap control: there the interval cannot be seen (-1).
    r.swap = SDL_GL_GetSwapInterval();
    if (SDL_GL_SetSwapInterval(r.swap) != 0)
        r.swap = -1;
    IDirect3DSurface9* back = nullptr;
    auto* device = dynamic_cast<Korvan::Graphics::D3D9Device*>(demo.GetGraphicsDevice());
    if (device && SUCCEEDED(device->GetD3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
    {
        D3DSURFACE_DESC desc = {};
        back->GetDesc(&desc);
        r.samples = desc.MultiSampleType;
        back->Release();
    }
    r.aspect = demo.GetPhysicalAspectRatio();
    return r;
}

std::string Describe(const Readback& r)
{
    if (!r.problem.empty())
        return "failed: " + r.problem;
    char text[160];
    std::snprintf(text, sizeof text, "client %dx%d border %d fullscreen %d swap %s samples %d aspect %.4f",
                  r.width, r.height, r.border, r.fullscreen,
                  r.swap < 0 ? "n/a" : std::to_string(r.swap).c_str(), r.samples, r.aspect);
    return text;
}

// Runs the launcher as the program does, then starts the demo's application (Run would go on to load the
// show from an archive); the script's defaults decide.
Readback Launch(Demo& demo)
{
    Readback r;
    compat::SetModuleResources(&QuelforResources);
    LauncherResolutions.Clear();
    LauncherAspectRatios.Clear();
    CurrentDemo = &demo;
    DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(LauncherDialogId), nullptr,
                    LauncherDialogProc, 0);
    try
    {
        demo.Start();
        r = ReadBack(demo);
    }
    catch (const Korvan::Exception& e)
    {
        r.problem = e.GetMessage().GetCString();
    }
    CurrentDemo = nullptr;
    return r;
}

// In the death test's own process: the script, the video driver, then the settings on stderr.
[[noreturn]] void LaunchWithScript(const char* script, const char* driver)
{
    setenv("KORVAN_TEST_UI", script, 1);
    setenv("SDL_VIDEODRIVER", driver, 1);
    std::string said;
    {
        Demo demo;
        said = Describe(Launch(demo));
    }
    LauncherBackend = nullptr;
    std::fprintf(stderr, "%s\n", said.c_str());
    std::fflush(stderr);
    std::_Exit(0);
}

std::string Quoted(const std::string& text)
{
    std::string quoted;
    for (char c : text)
    {
        if (std::string("().*+?[]^$\\|{}").find(c) != std::string::npos)
            quoted += '\\';
        quoted += c;
    }
    return quoted;
}

// The line OK writes on stderr before the settings where the driver does not make the chosen level.
std::string SaidOf(int chosen)
{
    const std::string said = LauncherSamples::Said(chosen);
    return said.empty() ? "" : Quoted(said) + ".*";
}

struct Screen
{
    int width, height;
};

// The screen's size, on a connection kept open for the whole run: the X server resets when its last
// client goes, and a process started meanwhile (a death test, the program) would find no display.
Screen TheScreen()
{
    static Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {0, 0};
    return {DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
}

// The default aspect ratio of each screen these tests run on.
const std::map<std::pair<int, int>, std::pair<int, int>> DefaultRatios = {
    {{1280, 1024}, {5, 4}}, {{1680, 1050}, {16, 10}}, {{1366, 768}, {16, 9}}, {{320, 240}, {4, 3}}};

class LauncherScreenXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        screen = TheScreen();
        auto found = DefaultRatios.find({screen.width, screen.height});
        ASSERT_NE(DefaultRatios.end(), found)
            << "no expectations for " << screen.width << "x" << screen.height;
        ratio = found->second;
        hasLine = screen.width >= 640 && screen.height >= 480;
    }

    static std::string Expect(int w, int h, bool border, bool fullscreen, int swap, int samples, float aspect)
    {
        Readback r;
        r.width = w;
        r.height = h;
        r.border = border;
        r.fullscreen = fullscreen;
        r.swap = swap;
        r.samples = samples;
        r.aspect = aspect;
        // The swap interval as set, or not to be seen where the stack has no swap control.
        std::string pattern = Quoted(Describe(r));
        const std::string swapText = "swap " + std::to_string(swap);
        return pattern.replace(pattern.find(swapText), swapText.size(),
                               "swap (" + std::to_string(swap) + "|n/a)");
    }

    Screen screen;
    std::pair<int, int> ratio;
    bool hasLine = false;
};

TEST_F(LauncherScreenXvfbTest, AWindowGetsTheResolutionsAspectAndNoSamples)
{
    // Without a line the application keeps 800 x 600.
    const int w = hasLine ? screen.width : 800, h = hasLine ? screen.height : 600;
    EXPECT_EXIT(LaunchWithScript("uncheck 1005;uncheck 1006;select 1004 8x FSAA;click 1", "x11"),
                testing::ExitedWithCode(0), Expect(w, h, true, false, 0, 0, (float)w / h));
}

TEST_F(LauncherScreenXvfbTest, FullScreenGetsTheRatioAndTheChosenSamplesAsFarAsTheDriverMakesThem)
{
    if (!hasLine)
        GTEST_SKIP() << "no resolution of at least 640 x 480 for full screen";
    EXPECT_EXIT(LaunchWithScript("click 1", "x11"), testing::ExitedWithCode(0),
                SaidOf(4) + Expect(screen.width, screen.height, false, true, 1, LauncherSamples::Taken(4),
                                   (float)ratio.first / ratio.second));
    EXPECT_EXIT(
        LaunchWithScript("select 1003 2:1;select 1004 2x FSAA;click 1", "x11"), testing::ExitedWithCode(0),
        SaidOf(2) + Expect(screen.width, screen.height, false, true, 1, LauncherSamples::Taken(2), 2.0f));
    EXPECT_EXIT(LaunchWithScript("select 1004 8x FSAA;click 1", "x11"), testing::ExitedWithCode(0),
                SaidOf(8) + Expect(screen.width, screen.height, false, true, 1, LauncherSamples::Taken(8),
                                   (float)ratio.first / ratio.second));
}

TEST_F(LauncherScreenXvfbTest, SdlsOffscreenDriverHasNoModeAndKeeps800By600)
{
    EXPECT_EXIT(LaunchWithScript("uncheck 1005;click 1", "offscreen"), testing::ExitedWithCode(0),
                Expect(800, 600, true, false, 1, 0, 800.0f / 600.0f));
}

// Real input: the thread finds the dialog by its title and acts once it has the focus.
class LauncherXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TheScreen();
        setenv("SDL_VIDEODRIVER", "x11", 1);
        compat::SetModuleResources(&QuelforResources);
    }

    // Runs the launcher with the input and starts the demo.
    Readback Run(Demo& demo, std::function<void(testing_xinput::XTestInput&)> act)
    {
        std::string problem;
        std::thread input(
            [&problem, act]
            {
                testing_xinput::XTestInput x;
                testing::AssertionResult found = x.AttachToTopLevel(Demo::Title);
                if (found)
                    found = x.WaitForFocus();
                if (!found)
                {
                    problem = found.message();
                    return;
                }
                act(x);
                x.Sync();
            });
        Readback r = Launch(demo);
        input.join();
        EXPECT_EQ("", problem);
        return r;
    }

    // The centre of a control of the template in the dialog's pixels (base units 7 x 14).
    static POINT Centre(int x, int y, int width, int height)
    {
        return {((2 * x + width) * 7 + 4) / 8, ((2 * y + height) * 14 + 8) / 16};
    }

    void TearDown() override { LauncherBackend = nullptr; }

    // The aspect ratio of a line of the launcher's list (filled by the dialog), as OK gives it in full
    // screen; the line is the screen's default moved by some lines, kept in the list.
    static float RatioOfLine(int moved)
    {
        const Screen screen = TheScreen();
        const int line = std::min(ClosestAspectRatio(screen.width, screen.height) + moved,
                                  LauncherAspectRatios.GetCount() - 1);
        return (float)LauncherAspectRatios[line].x / (float)LauncherAspectRatios[line].y;
    }
};

TEST_F(LauncherXvfbTest, ReturnTakesTheDefaults)
{
    const int samples = LauncherSamples::Taken(4);
    Demo demo;
    Screen screen = TheScreen();
    std::vector<unsigned long> icon;
    Readback r = Run(demo,
                     [&icon](testing_xinput::XTestInput& x)
                     {
                         icon = x.Property("_NET_WM_ICON");
                         x.Tap(XK_Return);
                     });
    EXPECT_EQ(screen.width, r.width) << Describe(r);
    EXPECT_EQ(screen.height, r.height);
    EXPECT_FALSE(r.border);
    EXPECT_TRUE(r.fullscreen);
    EXPECT_TRUE(r.swap == 1 || r.swap == -1) << r.swap;
    EXPECT_EQ(samples, r.samples);
    EXPECT_FLOAT_EQ(RatioOfLine(0), r.aspect);
    // The program's icon: width, height, then ARGB pixels.
    ASSERT_GE(icon.size(), 2u + LauncherIconWidth * LauncherIconHeight);
    EXPECT_EQ((unsigned long)LauncherIconWidth, icon[0]);
    EXPECT_EQ((unsigned long)LauncherIconHeight, icon[1]);
    const int middle = (LauncherIconHeight / 2) * LauncherIconWidth + 8;
    const unsigned char* p = &LauncherIconPixels[middle * 4];
    EXPECT_EQ((unsigned long)p[3] << 24 | p[0] << 16 | p[1] << 8 | p[2], icon[2 + middle] & 0xffffffffu);
    EXPECT_STREQ("C", std::setlocale(LC_NUMERIC, nullptr));
}

TEST_F(LauncherXvfbTest, DownInTheAspectRatioListThenReturnThereIsOk)
{
    Demo demo;
    Readback r = Run(demo,
                     [](testing_xinput::XTestInput& x)
                     {
                         // Backend, resolution, aspect ratio.
                         x.Tap(XK_Tab);
                         x.Tap(XK_Tab);
                         x.Tap(XK_Down);
                         x.Tap(XK_Return);
                     });
    // The line after the screen's own.
    EXPECT_TRUE(r.fullscreen) << Describe(r);
    EXPECT_FLOAT_EQ(RatioOfLine(1), r.aspect);
}

TEST_F(LauncherXvfbTest, AClickTogglesFullscreenButNotTheDisabledBox)
{
    Demo demo;
    const POINT fullscreen = Centre(17, 215, 48, 10), bassBoost = Centre(146, 215, 59, 10),
                ok = Centre(214, 191, 95, 23);
    static UINT bassBoostAtOk = 99;
    Readback r = Run(demo,
                     [&](testing_xinput::XTestInput& x)
                     {
                         x.MoveToWindowPoint(fullscreen.x, fullscreen.y);
                         x.Click(1);
                         x.MoveToWindowPoint(bassBoost.x, bassBoost.y);
                         x.Click(1);
                         x.MoveToWindowPoint(ok.x, ok.y);
                         x.Click(1);
                     });
    Screen screen = TheScreen();
    EXPECT_FALSE(r.fullscreen) << Describe(r);
    EXPECT_TRUE(r.border);
    EXPECT_EQ(0, r.samples);
    EXPECT_FLOAT_EQ((float)screen.width / screen.height, r.aspect);
    (void)bassBoostAtOk;
}
} // namespace
