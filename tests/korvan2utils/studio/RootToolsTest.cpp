// The tool windows on the studio root of a started application: opened by the main menu's commands (one
// tracker at a time), written into the layout file and read back by a fresh application, the second file
// byte for byte the first.
#include "korvan/core/Managed.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/studio/FramebufferBrowser.h"
#include "korvan2utils/studio/ProbeBrowser.h"
#include "korvan2utils/studio/ProbeMonitor.h"
#include "korvan2utils/studio/Tracker.h"
#include "tests/korvan2utils/gui/TestFont.h"
#include "tests/korvan2utils/gui/WidgetHost.h"
#include "tests/korvan2utils/resources/ZipFixture.h"
#include "tests/korvan2utils/studio/StudioHost.h"

#include <gtest/gtest.h>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace Korvan::Utils::Studio;

namespace
{

class RootToolsTest : public ::testing::Test
{
protected:
    void SetUp() override { Start(); }
    void Start()
    {
        host.Start(640, 480);
        host.root->SetFont(GuiTesting::MakeTestFont());
    }
    void TearDown() override { host.Stop(); }

    void Choose(Root::MenuEntry entry)
    {
        host.root->OnClick(host.root->GetMenuEntry(entry),
                           GuiTesting::MouseEvent(Input::MouseEventUp, 1, 0, 0));
    }
    GUI::Widget* Last() { return host.root->GetChild(host.root->GetChildCount() - 1); }
    template <class T> int Count()
    {
        int n = 0;
        for (int i = 0; i < host.root->GetChildCount(); ++i)
            n += dynamic_cast<T*>(host.root->GetChild(i)) ? 1 : 0;
        return n;
    }
    void Frame()
    {
        host.root->Render();
        GUI::Widget::CollectGarbage();
        host.app->Update();
    }

    StudioTesting::StudioHost host;
};

TEST_F(RootToolsTest, TheMenuOpensEveryToolAndOneTracker)
{

    struct Case
    {
        Root::MenuEntry entry;
        const char* title;
    };
    for (const Case& c :
         {Case{Root::EntryProbeMonitor, "Probe Monitor"}, Case{Root::EntryProbeBrowser, "Probe Browser"},
          Case{Root::EntryFramebufferBrowser, "Framebuffer Browser"}})
    {
        int before = host.root->GetChildCount();
        Choose(c.entry);
        // The probe browser's context menu comes along, before the browser.
        ASSERT_EQ(before + (c.entry == Root::EntryProbeBrowser ? 2 : 1), host.root->GetChildCount())
            << c.title;
        GUI::Applet* applet = dynamic_cast<GUI::Applet*>(Last());
        ASSERT_NE(nullptr, applet);
        EXPECT_EQ(String(c.title), applet->GetTitle());
        EXPECT_TRUE(applet->IsVisible());
        EXPECT_FALSE(host.root->GetMainMenu()->IsVisible());
        Frame();
    }

    Choose(Root::EntryTracker);
    Tracker* tracker = host.root->GetTracker();
    ASSERT_NE(nullptr, tracker);
    Choose(Root::EntryTracker);
    EXPECT_EQ(tracker, host.root->GetTracker());
    EXPECT_EQ(1, Count<Tracker>());
    Frame();
    tracker->Close();
    EXPECT_EQ(nullptr, host.root->GetTracker()) << "the root hears of the close";
    Frame();
    Choose(Root::EntryTracker);
    EXPECT_NE(nullptr, host.root->GetTracker());
    EXPECT_EQ(1, Count<Tracker>());
    Frame();
}

TEST_F(RootToolsTest, TheLayoutOfEveryToolSurvivesAFreshApplication)
{
    KorvanTest::ScratchFolder scratch("studio_tools_layout");
    ProbeProxy::GetGlobal()->GetProbe("Cam.X");
    ProbeProxy::GetGlobal()->GetProbe("Cam.Y");
    Managed<IO::FileSystem> folder(IO::NativeFileSystem::Create(String(scratch.Root().c_str())));
    host.root->SetDataFolder(FolderResource(folder.Get()));
    Choose(Root::EntryProbeMonitor);
    ProbeMonitor* monitor = dynamic_cast<ProbeMonitor*>(Last());
    monitor->Watch(ProbeProxy::GetGlobal()->GetProbe("Cam"));
    monitor->SetPosition(30, 40);
    Choose(Root::EntryProbeBrowser);
    Last()->SetPosition(5, 6);
    Choose(Root::EntryFramebufferBrowser);
    Last()->SetSize(300, 200);
    Choose(Root::EntryTracker);
    host.root->GetTracker()->SetPosition(10, 250);
    Frame();
    host.root->Save();
    std::string first = KorvanTest::ReadFile(scratch.File("gui_layout.xml"));
    EXPECT_NE(std::string::npos, first.find("<watch probe=\".Cam\" />")) << first;
    EXPECT_NE(std::string::npos, first.find("<tracker pos=\"(10, 250)\" size=\"(600, 300)\" />")) << first;
    EXPECT_NE(std::string::npos, first.find("<framebuffer_browser pos=\"(0, 0)\" size=\"(300, 200)\" />"))
        << first;
    host.Stop();

    Start();
    // The demo's probes exist before the layout is read.
    ProbeProxy::GetGlobal()->GetProbe("Cam.X");
    ProbeProxy::GetGlobal()->GetProbe("Cam.Y");
    host.root->SetDataFolder(FolderResource(folder.Get()));
    host.root->Load();
    EXPECT_EQ(1, Count<ProbeMonitor>());
    EXPECT_EQ(1, Count<ProbeBrowser>());
    EXPECT_EQ(1, Count<FramebufferBrowser>());
    ASSERT_NE(nullptr, host.root->GetTracker()) << "the loaded tracker is the root's";
    EXPECT_EQ(Math::Vector2t<int>(10, 250), host.root->GetTracker()->GetPosition());
    Frame();
    host.root->Save();
    EXPECT_EQ(first, KorvanTest::ReadFile(scratch.File("gui_layout.xml")));
}

} // namespace
