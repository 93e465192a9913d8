// The tool windows on the studio root of a started application: opened by the main menu's commands (one
// tracker at a time), written into the layout file and read back by a fresh application, the second file
// byte for byte the first.
#include "korvan/core/Managed.h"
#include "korvan/input/Key.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/studio/FramebufferBrowser.h"
#include "korvan2utils/studio/ProbeBrowser.h"
#include "korvan2utils/studio/ProbeMonitor.h"
#include "korvan2utils/studio/Sequencer.h"
#include "korvan2utils/studio/Tracker.h"
#include "tests/MessageOf.h"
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

// Drives a studio root through whole life cycles: tests pick main menu entries with Choose, find
// the new window with Last or Count, and turn frames with Frame. Start is apart from SetUp so that
// a test can stop the host midway and bring up a second application. Tests that save or load give
// the root a data folder first, since both go through it. The shared state is in host; stopping it
// ends the root, so widgets and models fetched before a stop are not to be used after it.
class RootToolsTest : public ::testing::Test
{
protected:
    void SetUp() override { Start(); }
    // A second start gives the same size and font again, so both applications lay out their
    // windows alike.
    void Start()
    {
        host.Start(640, 480);
        host.root->SetFont(GuiTesting::MakeTestFont());
    }
    void TearDown() override { host.Stop(); }

    // Hands the root a release of button 1 on the entry itself, so no menu has to be opened or hit
    // with the pointer.
    void Choose(Root::MenuEntry entry)
    {
        host.root->OnClick(host.root->GetMenuEntry(entry),
                           GuiTesting::MouseEvent(Input::MouseEventUp, 1, 0, 0));
    }
    // A newly opened window is the last child, so ask right after Choose. At least one child is
    // needed: with none the index would be -1.
    GUI::Widget* Last() { return host.root->GetChild(host.root->GetChildCount() - 1); }
    // Looks at direct children only; a class derived from T counts too.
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
          Case{Root::EntryFramebufferBrowser, "Framebuffer Browser"},
          Case{Root::EntrySequencer, "Sequencer"}})
    {
        // Taken afresh for each tool, as the earlier windows stay open: the sequencer adds 3
        // children, two menus and then its window, the probe monitor just 1.
        int before = host.root->GetChildCount();
        Choose(c.entry);
        // The context menus come along, before their window: the sequencer's has a sub-menu.
        ASSERT_EQ(before + 1 +
                      (c.entry == Root::EntryProbeBrowser ? 1 : (c.entry == Root::EntrySequencer ? 2 : 0)),
                  host.root->GetChildCount())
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
    // The second choice must neither replace the tracker, which the pointer shows, nor add
    // another, which the count shows.
    Choose(Root::EntryTracker);
    EXPECT_EQ(tracker, host.root->GetTracker());
    EXPECT_EQ(1, Count<Tracker>());
    Frame();
    // The root's pointer has to be clear at once, before the next frame collects the closed
    // window; a later choice then makes a new tracker.
    tracker->Close();
    EXPECT_EQ(nullptr, host.root->GetTracker()) << "the root hears of the close";
    Frame();
    Choose(Root::EntryTracker);
    EXPECT_NE(nullptr, host.root->GetTracker());
    EXPECT_EQ(1, Count<Tracker>());
    Frame();
    // Dropped without a close (as a layout container's windows may be), it leaves no stale pointer.
    tracker = host.root->GetTracker();
    // From the release on, the pointer held here may dangle, so only the root is asked.
    host.root->RemoveChild(tracker);
    tracker->Release();
    GUI::Widget::CollectGarbage();
    EXPECT_EQ(nullptr, host.root->GetTracker());
}

TEST_F(RootToolsTest, TheLayoutOfEveryToolSurvivesAFreshApplication)
{
    KorvanTest::ScratchFolder scratch("studio_tools_layout");
    ProbeProxy::GetGlobal()->GetProbe("Cam.X");
    ProbeProxy::GetGlobal()->GetProbe("Cam.Y");
    // Held by the test and not by the application, so that the same folder serves both runs.
    Managed<IO::FileSystem> folder(IO::NativeFileSystem::Create(String(scratch.Root().c_str())));
    host.root->SetDataFolder(FolderResource(folder.Get()));
    Choose(Root::EntryProbeMonitor);
    ProbeMonitor* monitor = dynamic_cast<ProbeMonitor*>(Last());
    monitor->Watch(ProbeProxy::GetGlobal()->GetProbe("Cam"));
    // Quotes, an ampersand and a less-than sign need escaping in an attribute and have to come
    // back unchanged.
    monitor->Watch(ProbeProxy::GetGlobal()->GetProbe("Odd.\"Q\"&<"));
    monitor->SetPosition(30, 40);
    Choose(Root::EntryProbeBrowser);
    Last()->SetPosition(5, 6);
    Choose(Root::EntryFramebufferBrowser);
    Last()->SetSize(300, 200);
    Choose(Root::EntryTracker);
    host.root->GetTracker()->SetPosition(10, 250);
    Choose(Root::EntrySequencer);
    Last()->SetPosition(0, 300);
    Frame();
    // An exception becomes a message here, so a failed save ends the test before its file is read.
    ASSERT_EQ(KorvanTest::NoException, KorvanTest::MessageOf([&] { host.root->Save(); }));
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
    ProbeProxy::GetGlobal()->GetProbe("Odd.\"Q\"&<");
    host.root->SetDataFolder(FolderResource(folder.Get()));
    host.root->Load();
    // Has to hold first: without a monitor the loop below would check nothing.
    ASSERT_EQ(1, Count<ProbeMonitor>());
    for (int i = 0; i < host.root->GetChildCount(); ++i)
        if (ProbeMonitor* loaded = dynamic_cast<ProbeMonitor*>(host.root->GetChild(i)))
        {
            // Watches keep the order they were added in: .Cam at 0, the odd name at 1.
            ASSERT_EQ(2, loaded->GetWatchedProbes().GetCount());
            EXPECT_EQ(String(".Odd.\"Q\"&<"), loaded->GetWatchedProbes()[1]->GetFullName());
        }
    EXPECT_EQ(1, Count<ProbeBrowser>());
    EXPECT_EQ(1, Count<FramebufferBrowser>());
    EXPECT_EQ(1, Count<Sequencer>());
    ASSERT_NE(nullptr, host.root->GetTracker()) << "the loaded tracker is the root's";
    EXPECT_EQ(Math::Vector2t<int>(10, 250), host.root->GetTracker()->GetPosition());
    Frame();
    ASSERT_EQ(KorvanTest::NoException, KorvanTest::MessageOf([&] { host.root->Save(); }));
    // The whole text also covers what is not checked one by one above, such as the order of the
    // windows and the monitor's position (30, 40).
    EXPECT_EQ(first, KorvanTest::ReadFile(scratch.File("gui_layout.xml")));
}

TEST_F(RootToolsTest, ATrackerOfTheLayoutThatOutlivesTheRootLetsItGo)
{
    KorvanTest::ScratchFolder scratch("studio_tools_outlive");
    // A tracker without attributes is enough to have one made by the load instead of the menu.
    KorvanTest::WriteFile(scratch.File("gui_layout.xml"), "<studio_root><tracker/></studio_root>");
    // The same twenty zero bytes that a root without groups or blocks saves.
    KorvanTest::WriteFile(scratch.File("syncdata.bin"), std::string(20, '\0'));
    Managed<IO::FileSystem> folder(IO::NativeFileSystem::Create(String(scratch.Root().c_str())));
    host.root->SetDataFolder(FolderResource(folder.Get()));
    host.root->Load();
    Tracker* tracker = host.root->GetTracker();
    ASSERT_NE(nullptr, tracker);
    // Held as the resource cache holds the layout's windows, which may let go of them after the root went
    // (the root the application's input listener, as in the demo's studio loop).
    tracker->AddRef();
    host.Listen();
    host.root->Release();
    // Cleared by hand because TearDown still calls host.Stop(), which must not meet the released
    // root.
    host.root = nullptr;
    host.app.reset();
    // The tracker must have dropped its pointer to the root, as its own last release comes after
    // the root is gone.
    EXPECT_EQ(nullptr, tracker->GetHost());
    tracker->Release();
    GUI::Widget::CollectGarbage();
}

TEST_F(RootToolsTest, ALoadLeavesNoToolPointingIntoTheOldModelAndASpaceStaysInAName)
{
    KorvanTest::ScratchFolder scratch("studio_tools_reload");
    Managed<IO::FileSystem> folder(IO::NativeFileSystem::Create(String(scratch.Root().c_str())));
    host.root->SetDataFolder(FolderResource(folder.Get()));
    // This object stays through a load, which refills it; the groups and blocks fetched from it do
    // not.
    SyncData* data = host.root->GetSyncData();
    TrackGroup* group = data->GetGroup(data->AddGroup(".G"));
    group->tracks.Add(data->GetTrack(data->AddTrack(".G.T")));
    int index = data->CreateBlock(0, 256, group);
    // Paused, the play position and with it the view stay put.
    host.root->Pause();
    Choose(Root::EntryTracker);
    // Opened after the tracker, so that Last() is the sequencer.
    Choose(Root::EntrySequencer);
    Sequencer* sequencer = dynamic_cast<Sequencer*>(Last());
    ASSERT_NE(nullptr, sequencer);
    sequencer->SetPosition(0, 0);
    // The sequencer is 240 pixels high, so at y 0 it ends above the tracker at y 250 and the
    // clicks below reach it.
    host.root->GetTracker()->SetPosition(0, 250);
    // Without Invalidate, a frame within 0.03 seconds of the last would not rebuild the view;
    // several are needed, as the widgets take their places in one and their name boxes follow in
    // the next.
    for (int i = 0; i < 3; ++i)
    {
        sequencer->Invalidate(sequencer);
        Frame();
    }
    BlockWidget* widget = sequencer->FindBlockWidget(index);
    ASSERT_NE(nullptr, widget);
    // The name box starts 2 pixels in from the block's corner, so (4, 6) hits it and a click there
    // can focus it.
    Math::Vector2t<int> at = widget->GetParentOrigin() + widget->GetPosition() + Math::Vector2t<int>(4, 6);
    // The first click selects the block; the second opens it in the tracker and focuses its name.
    for (int click = 0; click < 2; ++click)
    {
        host.root->HandleMouseEvent(at, GuiTesting::MouseEvent(Input::MouseEventDown, 1, at.x, at.y));
        host.root->HandleMouseEvent(at, GuiTesting::MouseEvent(Input::MouseEventUp, 1, at.x, at.y));
    }
    EXPECT_EQ(data->GetBlock(index), host.root->GetTracker()->GetBlock());
    ASSERT_TRUE(widget->GetNameBox()->HasFocus());
    // A space typed into the name stays in the name.
    bool paused = host.root->IsPaused();
    // One key press comes as three events. The key events must not reach the root's pause toggle,
    // and the character must still reach the box.
    host.root->HandleKeyEvent(Input::KeySpace, Input::KeyEventDown);
    host.root->HandleKeyEvent(' ', Input::KeyEventCharacter);
    host.root->HandleKeyEvent(Input::KeySpace, Input::KeyEventUp);
    Frame();
    EXPECT_EQ(paused, host.root->IsPaused());
    EXPECT_NE(-1, data->GetBlock(index)->name.IndexOf(' ')) << data->GetBlock(index)->name.GetCString();

    // Control goes through the root so that it counts as held, while C goes straight to the
    // sequencer, as the focus is in the name box.
    host.root->HandleKeyEvent(Input::KeyControl, Input::KeyEventDown);
    sequencer->OnKey(sequencer, 'C', Input::KeyEventDown);
    host.root->HandleKeyEvent(Input::KeyControl, Input::KeyEventUp);
    EXPECT_EQ(1, sequencer->GetClipboardCount());
    host.root->OnClick(sequencer->GetTrackWidget(0)->GetBackground(),
                       GuiTesting::MouseEvent(Input::MouseEventUp, 2, 5, 5));
    // A right click on the background of row 0 chooses its group, so the sequencer holds a group,
    // a selection and a clipboard when the load comes.
    sequencer->OnClick(sequencer->GetTrackWidget(0)->GetBackground(),
                       GuiTesting::MouseEvent(Input::MouseEventUp, 2, 5, 5));
    EXPECT_EQ(group, sequencer->GetSelectedGroup());

    ASSERT_EQ(KorvanTest::NoException, KorvanTest::MessageOf([&] { host.root->Save(); }));
    // Reads back the files just saved, so the slot at index is filled again, by a new block.
    host.root->Load();
    // The tracker must not go on to the new block just because it sits in the same slot.
    EXPECT_NE(data->GetBlock(index), host.root->GetTracker()->GetBlock());
    EXPECT_EQ(String("Tracker"), host.root->GetTracker()->GetTitle());
    EXPECT_EQ(0, sequencer->GetSelection().GetCount());
    EXPECT_EQ(0, sequencer->GetClipboardCount());
    EXPECT_EQ(nullptr, sequencer->GetSelectedGroup());
    Frame();
}

} // namespace
