// An editing run with real X input under xvfb-run, the studio root hosted as the demo hosts it (the root as
// the application's input listener; each frame the root's Render, the collection and the application's
// Update): the sequencer and the tracker opened from the main menu, a block drawn, opened in the tracker and
// keyed by typing, a probe monitor watching an oddly named probe, "Save Project"; then a fresh application
// loads the folder and saves it again, byte for byte the same.
#include "korvan/core/Managed.h"
#include "korvan/graphics/d3d9/DX9DeviceFactory.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan/platform/StaticTables.h"
#include "korvan/platform/Window.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/studio/ProbeMonitor.h"
#include "korvan2utils/studio/Root.h"
#include "korvan2utils/studio/Sequencer.h"
#include "korvan2utils/studio/Tracker.h"
#include "tests/MessageOf.h"
#include "tests/korvan/input/VirtualJoysticks.h"
#include "tests/korvan2utils/gui/TestFont.h"
#include "tests/korvan2utils/resources/ZipFixture.h"

// Last: the X headers define macros (None, Bool) that would break the headers above.
#include "tests/compat/win32/XTestInput.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace
{
using namespace Korvan;
using namespace Korvan::Utils;
using namespace Korvan::Utils::Studio;

class StudioToolsXvfbTest : public ::testing::Test
{
protected:
    static const int kWidth = 640, kHeight = 480;

    void Start()
    {
        if (!pad)
        {
            pad = joysticks.Attach(6, 10, 0);
            for (int axis = 0; axis < 6; ++axis)
                SDL_JoystickSetVirtualAxis(pad, axis, 0);
        }
        app.reset(new Application);
        app->SetGraphicsBackend(&backend);
        app->SetTitle("Korvan Studio Tools Xvfb");
        app->SetResolution(kWidth, kHeight);
        app->SetInputEnabled(true);
        app->Start();
        root = new Root(app.get());
        root->SetFont(GuiTesting::MakeTestFont());
        // The listener takes over a reference of its own.
        root->AddRef();
        app->SetInputListener(root);
        root->Pause();
        ProbeProxy::GetGlobal()->GetProbe("Odd.\"Q\"&<");
        root->SetDataFolder(FolderResource(folder.Get()));
    }
    void Stop()
    {
        if (app)
            app->SetInputListener(nullptr);
        if (root)
            root->Release();
        root = nullptr;
        app.reset();
        EXPECT_EQ(0, GlobalWidgets.GetCount());
    }
    void SetUp() override
    {
        ASSERT_TRUE(joysticks.Init());
        folder = Managed<IO::FileSystem>(IO::NativeFileSystem::Create(String(scratch.Root().c_str())));
        Start();
        ASSERT_TRUE(x.Attach(app->GetWindow()->GetHandle()));
        ASSERT_TRUE(x.WaitUntilViewable([this] { Frame(); }));
        x.Focus();
        for (int i = 0; i < 10; ++i)
            Frame();
    }
    void TearDown() override
    {
        Stop();
        joysticks.Quit();
    }

    bool Frame()
    {
        root->Render();
        GUI::Widget::CollectGarbage();
        return app->Update();
    }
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
    static Math::Vector2t<int> Middle(GUI::Widget* w)
    {
        Math::Vector2t<int> s = w->GetSize();
        return w->GetParentOrigin() + w->GetPosition() + Math::Vector2t<int>(s.x / 2, s.y / 2);
    }
    void ClickOn(GUI::Widget* w, unsigned button = 1)
    {
        Math::Vector2t<int> at = Middle(w);
        x.MoveTo(at.x, at.y);
        x.Sync();
        Frame();
        x.Click(button);
    }
    // The main menu opened by a right click, then the entry chosen (through its sub-menu's title).
    testing::AssertionResult Choose(Root::MenuEntry title, Root::MenuEntry entry)
    {
        // Between the sequencer and the tracker, where the menu fits into the window.
        x.MoveTo(410, 205);
        x.Click(3);
        if (!Until([&] { return root->GetMainMenu()->IsVisible(); }))
        {
            testing::AssertionResult failure = testing::AssertionFailure() << "no main menu;";
            for (int i = 0; i < root->GetChildCount(); ++i)
            {
                GUI::Widget* w = root->GetChild(i);
                failure << " " << typeid(*w).name() << (w->IsVisible() ? " shown " : " hidden ")
                        << w->GetPosition().x << "," << w->GetPosition().y << " " << w->GetSize().x << "x"
                        << w->GetSize().y;
            }
            return failure;
        }
        if (title != entry)
        {
            Math::Vector2t<int> at = Middle(root->GetMenuEntry(title));
            x.MoveTo(at.x, at.y);
            if (!Until(
                    [&] {
                        return root->GetMenuEntry(entry)->IsVisible() &&
                               Middle(root->GetMenuEntry(entry)).x > 0;
                    }))
                return testing::AssertionFailure() << "no sub-menu";
            // Along the title into the sub-menu, so that the pointer never crosses another title.
            Math::Vector2t<int> to = Middle(root->GetMenuEntry(entry));
            x.MoveTo(to.x, at.y);
            Frame();
        }
        ClickOn(root->GetMenuEntry(entry));
        testing::AssertionResult hidden = Until([&] { return !root->GetMainMenu()->IsVisible(); });
        if (!hidden)
        {
            Math::Vector2t<int> at = Middle(root->GetMenuEntry(entry));
            hidden << " entry at " << at.x << "," << at.y << " visible "
                   << root->GetMenuEntry(entry)->IsVisible() << " children " << root->GetChildCount();
        }
        return hidden;
    }
    template <class T> T* Find()
    {
        for (int i = root->GetChildCount() - 1; i >= 0; --i)
            if (T* t = dynamic_cast<T*>(root->GetChild(i)))
                return t;
        return nullptr;
    }

    KorvanTest::ScratchFolder scratch{"studio_tools_xvfb"};
    Managed<IO::FileSystem> folder;
    Graphics::DX9DeviceFactory backend;
    std::unique_ptr<Application> app;
    Root* root = nullptr;
    testing_xinput::XTestInput x;
    testing_joysticks::VirtualJoysticks joysticks;
    SDL_Joystick* pad = nullptr;
};

TEST_F(StudioToolsXvfbTest, AnEditingRunIsSavedAndReloadedByteForByte)
{
    SyncData* data = root->GetSyncData();
    TrackGroup* group = data->GetGroup(data->AddGroup(".Cam"));
    for (const char* name : {".Cam.X", ".Cam.Y"})
        group->tracks.Add(data->GetTrack(data->AddTrack(name)));

    ASSERT_TRUE(Choose(Root::EntrySyncing, Root::EntrySequencer));
    Sequencer* sequencer = Find<Sequencer>();
    ASSERT_NE(nullptr, sequencer);
    sequencer->SetSize(600, 200);
    ASSERT_TRUE(Until([&] { return sequencer->GetTrackWidget(0)->GetSize().x > 100; }));

    // A block drawn on the row from bar 2 to bar 6.
    GUI::Widget* row = sequencer->GetTrackWidget(0);
    int y = Middle(row).y;
    int left = row->GetParentOrigin().x + sequencer->TimeToPixel(2 * 64) + 1;
    int right = row->GetParentOrigin().x + sequencer->TimeToPixel(6 * 64) + 1;
    x.MoveTo(left, y);
    x.Sync();
    Frame();
    x.Button(1, true);
    x.MoveTo((left + right) / 2, y);
    x.MoveTo(right, y);
    x.Button(1, false);
    ASSERT_TRUE(Until([&] { return data->GetBlockCount() == 1; }));
    EXPECT_EQ(128, data->GetBlock(0)->start);
    EXPECT_EQ(256, data->GetBlock(0)->length);

    // "Tracker" twice: one window.
    ASSERT_TRUE(Choose(Root::EntryTracker, Root::EntryTracker));
    Tracker* tracker = root->GetTracker();
    ASSERT_NE(nullptr, tracker);
    tracker->SetPosition(0, 250);
    tracker->SetSize(400, 220);
    ASSERT_TRUE(Choose(Root::EntryTracker, Root::EntryTracker));
    EXPECT_EQ(tracker, root->GetTracker());

    // The block opened in the tracker by clicks; a value typed into its first cell.
    ASSERT_TRUE(Until([&] { return sequencer->FindBlockWidget(0) != nullptr; }));
    for (int click = 0; click < 2; ++click)
    {
        ClickOn(sequencer->FindBlockWidget(0));
        ASSERT_TRUE(Until([&] { return sequencer->GetSelection().GetCount() == 1; }));
    }
    ASSERT_TRUE(Until([&] { return tracker->GetBlock() == data->GetBlock(0); }));
    ASSERT_TRUE(Until([&] { return tracker->GetCell(1, 2)->GetSize().x > 20; }));
    ClickOn(tracker->GetCell(1, 2));
    ASSERT_TRUE(Until([&] { return tracker->GetCell(1, 2)->GetTextBox()->HasFocus(); }));
    for (KeySym key : {XK_2, XK_period, XK_5})
        x.Tap(key);
    Studio::Key key;
    ASSERT_TRUE(Until([&] { return data->GetBlock(0)->patterns[1]->GetKeyAt(32, key); }));
    EXPECT_EQ(2.5f, key.rightValue);

    // Joystick 0 at the play row (qtick 32 of the block): button 0 bakes the row, axis 0 strafes the keyed
    // camera track Y.
    root->SetTimeInQticks(128 + 32);
    SDL_JoystickSetVirtualButton(pad, 0, SDL_PRESSED);
    ASSERT_TRUE(Until([&] { return data->GetBlock(0)->patterns[0]->GetKeyAt(32, key); }));
    SDL_JoystickSetVirtualButton(pad, 0, SDL_RELEASED);
    ASSERT_TRUE(data->GetBlock(0)->patterns[1]->GetKeyAt(32, key));
    EXPECT_EQ(2.5f, key.rightValue) << "baked with its value";
    SDL_JoystickSetVirtualAxis(pad, 0, 24575);
    ASSERT_TRUE(
        Until([&] { return data->GetBlock(0)->patterns[1]->GetKeyAt(32, key) && key.rightValue < 2.5f; }));
    SDL_JoystickSetVirtualAxis(pad, 0, 0);
    for (int i = 0; i < 5; ++i)
        Frame();
    ASSERT_TRUE(data->GetBlock(0)->patterns[0]->GetKeyAt(32, key));
    EXPECT_NEAR(0.0f, key.rightValue, 1e-3f) << "strafing keeps X";

    ASSERT_TRUE(Choose(Root::EntryMonitoring, Root::EntryProbeMonitor));
    ProbeMonitor* monitor = Find<ProbeMonitor>();
    ASSERT_NE(nullptr, monitor);
    monitor->Watch(ProbeProxy::GetGlobal()->GetProbe("Odd.\"Q\"&<"));

    ASSERT_TRUE(Choose(Root::EntryProject, Root::EntrySaveProject));
    std::string layout = KorvanTest::ReadFile(scratch.File("gui_layout.xml"));
    std::string sync = KorvanTest::ReadFile(scratch.File("syncdata.bin"));
    EXPECT_NE(std::string::npos, layout.find("<sequencer ")) << layout;
    EXPECT_NE(std::string::npos, layout.find("<tracker pos=\"(0, 250)\"")) << layout;

    // A fresh application: the first one's resource proxy cached the layout widget.
    Stop();
    Start();
    root->Load();
    for (int i = 0; i < 5; ++i)
        Frame();
    ASSERT_NE(nullptr, root->GetTracker());
    ASSERT_NE(nullptr, Find<Sequencer>());
    ASSERT_NE(nullptr, Find<ProbeMonitor>());
    EXPECT_EQ(String(".Odd.\"Q\"&<"), Find<ProbeMonitor>()->GetWatchedProbes()[0]->GetFullName());
    ASSERT_EQ(KorvanTest::NoException, KorvanTest::MessageOf([&] { root->Save(); }));
    EXPECT_EQ(layout, KorvanTest::ReadFile(scratch.File("gui_layout.xml")));
    EXPECT_EQ(sync, KorvanTest::ReadFile(scratch.File("syncdata.bin")));
}

} // namespace
