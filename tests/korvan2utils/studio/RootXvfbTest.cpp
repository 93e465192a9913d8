// The studio root under xvfb-run as the application's input listener, driven by real X input: a right click
// opens the main menu at the pointer, drawn there; the pointer on "Project" opens its sub-menu, a click on
// "Save Project" writes the project files and closes the menu; the space bar pauses and plays. Each frame is
// the application's update (which presents the last picture and hands the input over), then the root's
// render, whose picture is read back.
#include "korvan/core/Managed.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan/platform/StaticTables.h"
#include "korvan/platform/Window.h"
#include "korvan2utils/studio/Banner.h"
#include "korvan2utils/studio/Root.h"
#include "tests/korvan/graphics/EngineDrawing.h"
#include "tests/korvan2utils/gui/TestFont.h"
#include "tests/korvan2utils/resources/ZipFixture.h"
#include "tests/korvan2utils/studio/StudioHost.h"

// Last: the X headers define macros (None, Bool) that would break the headers above.
#include "tests/compat/win32/XTestInput.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace
{
using namespace Korvan;
using namespace Korvan::Utils;
using Studio::Root;

class RootXvfbTest : public ::testing::Test
{
protected:
    static const int kWidth = 640, kHeight = 400;

    void SetUp() override
    {
        host.Start(kWidth, kHeight);
        host.root->SetFont(GuiTesting::MakeTestFont());
        host.Listen();
        HWND handle = host.app->GetWindow()->GetHandle();
        ASSERT_TRUE(host.app->GetWindow()->SetPosition(200, 150));
        ASSERT_TRUE(x.Attach(handle));
        ASSERT_TRUE(x.WaitUntilViewable([this] { Frame(); }));
        x.MoveTo(630, 390);
        x.Focus();
        for (int i = 0; i < 10; ++i)
            Frame();
    }

    void TearDown() override { host.Stop(); }

    bool Frame()
    {
        bool running = host.app->Update();
        Graphics::Device* device = host.app->GetGraphicsDevice();
        device->Clear(Graphics::ClearFlagColor, 0, 0, 0, 0, 1, 0);
        host.root->Render();
        GUI::Widget::CollectGarbage();
        return running;
    }

    // Runs frames until done() holds; bounded.
    testing::AssertionResult Until(const std::function<bool()>& done)
    {
        x.Sync();
        for (int i = 0; i < 400; ++i)
        {
            if (!Frame())
                return testing::AssertionFailure() << "the application stopped";
            if (done())
                return testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return testing::AssertionFailure() << "the input never arrived";
    }

    std::vector<uint32_t> Read()
    {
        Graphics::Device* device = host.app->GetGraphicsDevice();
        return EngineDrawing::Read(device, device->GetBackBuffer());
    }

    // The banner's pixels drawn with their top-left corner at (left, top), within a few levels.
    bool BannerAt(int left, int top)
    {
        std::vector<uint32_t> pixels = Read();
        for (int y = 0; y < Studio::Banner::Height; y += 3)
            for (int bx = 0; bx < Studio::Banner::Width; bx += 3)
            {
                uint32_t want = Studio::Banner::PixelAt(bx, y), got = pixels[(top + y) * kWidth + left + bx];
                for (int shift = 0; shift < 32; shift += 8)
                    if (std::abs(int((want >> shift) & 255) - int((got >> shift) & 255)) > 4)
                        return false;
            }
        return true;
    }

    StudioTesting::StudioHost host;
    testing_xinput::XTestInput x;
};

TEST_F(RootXvfbTest, ARightClickOpensTheMenuWhoseProjectEntrySavesAndSpaceToggles)
{
    Root* root = host.root;
    KorvanTest::ScratchFolder scratch("studio_xvfb");
    Managed<IO::FileSystem> folder(IO::NativeFileSystem::Create(String(scratch.Root().c_str())));
    root->SetDataFolder(Studio::FolderResource(folder.Get()));
    GUI::Menu* menu = root->GetMainMenu();
    ASSERT_FALSE(menu->IsVisible());

    x.MoveTo(60, 40);
    x.Click(3);
    ASSERT_TRUE(Until([&] { return menu->IsVisible(); }));
    EXPECT_EQ(Math::Vector2t<int>(60, 40), menu->GetPosition());
    ASSERT_TRUE(Until([&] { return BannerAt(62, 42); }));

    // The pointer on "Project" opens its sub-menu; "Save Project" saves and closes the menu.
    GUI::MenuItem* project = root->GetMenuEntry(Root::EntryProject);
    Math::Vector2t<int> at = project->LocalToGlobal(Math::Vector2t<int>(10, 5));
    x.MoveTo(at.x, at.y);
    ASSERT_TRUE(Until([&] { return project->GetSubMenu()->IsVisible(); }));
    GUI::MenuItem* save = root->GetMenuEntry(Root::EntrySaveProject);
    at = save->LocalToGlobal(Math::Vector2t<int>(10, 5));
    x.MoveTo(at.x, at.y);
    ASSERT_TRUE(Until([&] { return save->IsHighlighted(); }));
    EXPECT_GT(at.x, 60 + Studio::Banner::Width) << "beside the main menu";
    x.Click(1);
    ASSERT_TRUE(Until([&] { return !menu->IsVisible(); }));
    EXPECT_EQ(std::string(20, '\0'), KorvanTest::ReadFile(scratch.File("syncdata.bin")));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<studio_root />\n",
              KorvanTest::ReadFile(scratch.File("gui_layout.xml")));

    // The space bar pauses and plays, once a click gave the root the focus back from the hidden menu.
    x.MoveTo(600, 380);
    x.Click(1);
    ASSERT_TRUE(Until([&] { return !menu->HasFocus(); }));
    ASSERT_FALSE(root->IsPaused());
    x.Key(XK_space, true);
    ASSERT_TRUE(Until([&] { return root->IsPaused() && root->IsKeyDown(32); }));
    x.Key(XK_space, false);
    ASSERT_TRUE(Until([&] { return !root->IsKeyDown(32); }));
    EXPECT_TRUE(root->IsPaused());
    x.Tap(XK_space);
    ASSERT_TRUE(Until([&] { return !root->IsPaused(); }));
}

} // namespace
