// The studio root on a started application (offscreen, the real Direct3D 9 device): its clock and tempo
// against the program's clock, the sync data written into the probes each tick, the music outlet following
// every change of time, the space bar and game controller 0, the main menu opened by a right click and drawn
// at the pointer, and the project files saved to and loaded from a scratch folder.
#include "korvan2utils/studio/Root.h"

#include "korvan/core/Managed.h"
#include "korvan/io/MemoryStream.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan/platform/Clock.h"
#include "korvan/platform/StaticTables.h"
#include "korvan2utils/audio/Clip.h"
#include "korvan2utils/audio/ClipAudioStream.h"
#include "korvan2utils/audio/Outlet.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/resources/ResourceProxy.h"
#include "korvan2utils/resources/SubFileSystem.h"
#include "korvan2utils/resources/ZipFileSystem.h"
#include "korvan2utils/studio/Banner.h"
#include "korvan2utils/studio/CameraEditor.h"
#include "korvan2utils/studio/FormatVector2.h"
#include "korvan2utils/studio/SyncDataFile.h"
#include "korvan2utils/studio/Tracker.h"
#include "korvan2utils/xml/RWElement.h"
#include "tests/MessageOf.h"
#include "tests/korvan/graphics/EngineDrawing.h"
#include "tests/korvan/input/VirtualJoysticks.h"
#include "tests/korvan/io/RefusingDisks.h"
#include "tests/korvan2utils/gui/TestFont.h"
#include "tests/korvan2utils/resources/ZipFixture.h"
#include "tests/korvan2utils/studio/StudioHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace Korvan::Utils::Studio;
using KorvanTest::MessageOf;

namespace
{

// Polls until done holds, with a deadline far beyond any busy machine's delay.
bool WaitUntil(const std::function<bool()>& done, double seconds = 60.0)
{
    double until = GetClockTime() + seconds;
    while (!done())
    {
        if (GetClockTime() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Spins until the clock has moved on by the given seconds.
void LetTimePass(double seconds)
{
    double until = GetClockTime() + seconds;
    while (GetClockTime() < until)
    {
    }
}

class RootTest : public ::testing::Test
{
protected:
    void SetUp() override { host.Start(); }
    void TearDown() override { host.Stop(); }

    // A track ".Studio.Ramp" driving the probe "Studio.Ramp" with the song time in qticks, in one block
    // that covers the first 100000 qticks.
    void MakeRamp()
    {
        SyncData* data = host.root->GetSyncData();
        int group = data->AddGroup(".Studio");
        int track = data->AddTrack(".Studio.Ramp");
        data->GetGroup(group)->tracks.Add(data->GetTrack(track));
        data->LinkProbe(track, ProbeProxy::GetGlobal()->GetProbe("Studio.Ramp"));
        int block = data->CreateBlock(0, 100000, data->GetGroup(group));
        Key from = {InterpolationModeLinear, 0.0f, 0.0f, 0};
        Key to = {InterpolationModeLinear, 100000.0f, 100000.0f, 100000};
        data->GetBlock(block)->patterns[0]->SetKey(from);
        data->GetBlock(block)->patterns[0]->SetKey(to);
    }
    // The ramp with its block renamed: an edit that a failed save or load must keep. Answers the sync data's
    // bytes with the edit.
    std::string EditTheRamp();
    float Probe(const char* name)
    {
        ProbeProxy* probes = ProbeProxy::GetGlobal();
        return probes->GetValue(probes->GetIndex(name));
    }

    StudioTesting::StudioHost host;
};

TEST_F(RootTest, ConvertsBetweenSecondsBeatsAndQticksByTheTempo)
{
    Root* root = host.root;
    EXPECT_EQ(140.0, root->GetBPM());
    EXPECT_DOUBLE_EQ(140.0, root->SecondsToBeats(60.0));
    EXPECT_DOUBLE_EQ(60.0, root->BeatsToSeconds(140.0));
    EXPECT_DOUBLE_EQ(2240.0, root->SecondsToQticks(60.0));
    EXPECT_DOUBLE_EQ(64.0 / 16.0 / (140.0 / 60.0), root->QticksToSeconds(64.0));

    root->SetTimeInQticks(64.0);
    EXPECT_NEAR(1.7142857, root->GetTime(), 1e-6);
    EXPECT_DOUBLE_EQ(64.0, root->GetTimeInQticks());
    root->SetTime(60.0);
    EXPECT_DOUBLE_EQ(2240.0, root->GetTimeInQticks());
    root->SetTime(-5.0);
    EXPECT_EQ(0.0, root->GetTime());

    root->SetBPM(120.0);
    EXPECT_DOUBLE_EQ(32.0, root->SecondsToQticks(1.0));
    EXPECT_DOUBLE_EQ(0.5, root->BeatsToSeconds(1.0));
}

TEST_F(RootTest, TicksFollowTheClockUnlessPausedAndWriteTheSyncDataIntoFreshProbes)
{
    Root* root = host.root;
    MakeRamp();
    ProbeProxy* probes = ProbeProxy::GetGlobal();
    probes->SetValue(probes->GetProbe("Studio.Other")->GetIndex(), 5.0f);

    double before = GetClockTime();
    root->SetTime(3.0);
    double after = GetClockTime();
    LetTimePass(0.05);
    double a = GetClockTime();
    root->Tick();
    double b = GetClockTime();
    EXPECT_GE(root->GetTime(), 3.0 + (a - after));
    EXPECT_LE(root->GetTime(), 3.0 + (b - before));
    EXPECT_FLOAT_EQ(static_cast<float>(root->GetTimeInQticks()), Probe("Studio.Ramp"));
    EXPECT_EQ(0.0f, Probe("Studio.Other")) << "every probe is reset first";

    // Paused at 10 the time stays and is still applied.
    root->Pause();
    EXPECT_TRUE(root->IsPaused());
    root->SetTime(10.0);
    LetTimePass(0.05);
    probes->SetValue(probes->GetIndex("Studio.Ramp"), -1.0f);
    root->Tick();
    EXPECT_EQ(10.0, root->GetTime());
    EXPECT_FLOAT_EQ(10.0f * 140.0f / 60.0f * 16.0f, Probe("Studio.Ramp"));

    // Play goes on from 10, not from where the clock would have taken it.
    before = GetClockTime();
    root->Play();
    EXPECT_FALSE(root->IsPaused());
    LetTimePass(0.02);
    root->Tick();
    b = GetClockTime();
    EXPECT_GT(root->GetTime(), 10.0);
    EXPECT_LE(root->GetTime(), 10.0 + (b - before));
}

TEST_F(RootTest, TheOutletFollowsEveryChangeOfTime)
{
    Root* root = host.root;
    const int rate = 22050, seconds = 30;
    Managed<Audio::Clip> clip(new Audio::Clip(rate * seconds * 2, 1, 2, rate));
    std::memset(clip->GetData(), 0, rate * seconds * 2);
    Managed<Audio::ClipAudioStream> stream(clip->CreateStream());
    {
        Audio::Outlet outlet(stream.Get(), host.app->GetSoundDevice(), 4096);
        root->SetOutlet(&outlet);
        root->Pause();
        root->SetTime(12.5);
        // The worker may have read a block or two past the place it was sent to.
        EXPECT_TRUE(WaitUntil([&] { return outlet.GetPosition() >= 12.5 && outlet.GetPosition() < 13.5; }));
        root->SetTime(-5.0);
        EXPECT_EQ(0.0, root->GetTime());
        EXPECT_TRUE(WaitUntil([&] { return outlet.GetPosition() < 1.0; }));
        // 224 qticks at 140 beats per minute: 6 seconds.
        root->SetTimeInQticks(224.0);
        EXPECT_TRUE(WaitUntil([&] { return outlet.GetPosition() >= 6.0 && outlet.GetPosition() < 7.0; }));
        root->SetTime(4.0);
        root->Play();
        EXPECT_TRUE(WaitUntil([&] { return outlet.GetPosition() >= 5.0; })) << "playing on from 4";
        root->Pause();
        root->SetOutlet(nullptr);
    }
}

TEST_F(RootTest, SpaceTogglesAndKeyStatesAreKept)
{
    Root* root = host.root;
    struct Step
    {
        int code, kind;
        bool paused, spaceDown, shiftDown;
    };
    const Step steps[] = {
        {32, 0, true, true, false},  {32, 1, true, false, false}, {32, 2, true, false, false},
        {260, 0, true, false, true}, {32, 0, false, true, true},  {260, 1, false, true, false},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(testing::Message() << s.code << " kind " << s.kind);
        root->HandleKeyEvent(s.code, s.kind);
        EXPECT_EQ(s.paused, root->IsPaused());
        EXPECT_EQ(s.spaceDown, root->IsKeyDown(32));
        EXPECT_EQ(s.shiftDown, root->IsKeyDown(260));
    }
    EXPECT_FALSE(root->IsKeyDown(262)) << "a key never seen";
}

TEST_F(RootTest, ARightClickOpensTheMainMenuAtThePointerWithTheBannerOnTop)
{
    Root* root = host.root;
    GUI::Menu* menu = root->GetMainMenu();
    EXPECT_FALSE(menu->IsVisible());
    const char* const texts[Root::EntryCount] = {"",
                                                 "",
                                                 "Monitoring",
                                                 "Probe Monitor",
                                                 "Probe Browser",
                                                 "Resource Browser",
                                                 "Framebuffer Browser",
                                                 "Syncing",
                                                 "Sequencer",
                                                 "Tracker",
                                                 "Project",
                                                 "New Project",
                                                 "Load Project",
                                                 "Save Project",
                                                 "Exit"};
    for (int e = 0; e < Root::EntryCount; ++e)
        EXPECT_EQ(String(texts[e]), root->GetMenuEntry(Root::MenuEntry(e))->GetText()) << e;
    EXPECT_EQ(GUI::MenuItem::StyleImage, root->GetMenuEntry(Root::EntryBanner)->GetStyle());
    EXPECT_EQ(GUI::MenuItem::StyleSeparator, root->GetMenuEntry(Root::EntrySeparator)->GetStyle());

    auto click = [&](int buttons, int x, int y)
    {
        for (Input::MouseEventKind kind : {Input::MouseEventDown, Input::MouseEventUp})
        {
            Input::MouseEvent e = {};
            e.kind = kind;
            e.buttons = buttons;
            e.x = x;
            e.y = y;
            root->HandleMouseEvent(Math::Vector2t<int>(x, y), e);
        }
    };
    root->SetFont(GuiTesting::MakeTestFont());
    EXPECT_TRUE(root->GetSkin()->GetFont().IsValid());
    click(2, 30, 20);
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(Math::Vector2t<int>(30, 20), menu->GetPosition());

    Graphics::Device* device = host.app->GetGraphicsDevice();
    for (int frame = 0; frame < 2; ++frame)
    {
        device->Clear(Graphics::ClearFlagColor, 0, 0, 0, 0, 1, 0);
        EXPECT_EQ(KorvanTest::NoException, MessageOf([&] { root->Render(); }));
        GUI::Widget::CollectGarbage();
    }
    std::vector<uint32_t> pixels = EngineDrawing::Read(device, device->GetBackBuffer());
    Math::Vector2t<int> banner =
        root->GetMenuEntry(Root::EntryBanner)->LocalToGlobal(Math::Vector2t<int>(2, 2));
    EXPECT_EQ(Math::Vector2t<int>(32, 22), banner);
    int matching = 0, white = 0;
    for (int y = 0; y < Banner::Height; ++y)
        for (int x = 0; x < Banner::Width && banner.x + x < 320; ++x)
        {
            uint32_t want = Banner::PixelAt(x, y), got = pixels[(banner.y + y) * 320 + banner.x + x];
            // Linear filtering of the atlas lets a neighbouring tile through by a few levels.
            bool close = true;
            for (int shift = 0; shift < 32; shift += 8)
                close = close && std::abs(int((want >> shift) & 255) - int((got >> shift) & 255)) <= 4;
            matching += close;
            white += want == 0xffffffffu;
        }
    EXPECT_EQ(Banner::Height * Banner::Width, matching) << "the whole banner at the pointer";
    EXPECT_GT(white, 300) << "the title is drawn";
    EXPECT_EQ(0u, pixels[10 * 320 + 10]) << "nothing above the menu";

    // The banner and "Exit" do nothing: the menu stays open.
    for (Root::MenuEntry entry : {Root::EntryBanner, Root::EntryExit})
    {
        GUI::MenuItem* item = root->GetMenuEntry(entry);
        Math::Vector2t<int> at = item->LocalToGlobal(Math::Vector2t<int>(5, 5));
        click(1, at.x, at.y);
        EXPECT_TRUE(menu->IsVisible()) << entry;
    }
}

// A child that notes, when it is destroyed, whether the probes and the resource proxy still exist.
class Witness : public GUI::Widget
{
public:
    Witness(Draw2D::Blitter* blitter, std::string& probes, std::string& resources)
        : GUI::Widget(blitter), probes(probes), resources(resources)
    {
    }
    ~Witness() override
    {
        probes = MessageOf([] { ProbeProxy::GetGlobal(); });
        resources = MessageOf([] { ResourceProxy::GetGlobal(); });
    }
    std::string& probes;
    std::string& resources;
};

TEST(RootLifetime, TheRootDiesWhenTheResourceProxyDropsItAfterTheProbesAndTakesItsWidgets)
{
    StudioTesting::StudioHost host;
    host.Start();
    std::string probes = "alive", resources = "alive";
    host.root->AddChild(new Witness(host.root->GetBlitter(), probes, resources));
    host.root->Release();
    host.root = nullptr;
    GUI::Widget::CollectGarbage();
    EXPECT_EQ("alive", probes) << "the resource proxy still holds the root";
    host.app.reset();
    EXPECT_EQ("No Global ProbeProxy", probes);
    EXPECT_EQ("No global ResourceProxy set", resources) << "the proxy was going";
    EXPECT_EQ(0, GlobalWidgets.GetCount());
}

class RootJoystickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(joysticks.Init());
        pad = joysticks.Attach(6, 10, 0);
        host.Start();
        ASSERT_EQ(1, host.app->GetJoystickCount());
    }
    void TearDown() override
    {
        host.Stop();
        joysticks.Quit();
    }

    StudioTesting::StudioHost host;
    testing_joysticks::VirtualJoysticks joysticks;
    SDL_Joystick* pad = nullptr;
};

TEST_F(RootJoystickTest, Axis2ScrubsByTheCubeBeyondItsDeadZoneAndButton7Toggles)
{
    Root* root = host.root;
    root->Pause();
    root->SetTime(100.0);
    struct Case
    {
        Sint16 axis;
        double speed; // song seconds per second of frame time
    };
    // -1 is 0.75 beyond the dead zone: 180 x 0.421875 forward; a positive deflection scrubs backward.
    const double d = 16384.0 / 32768.0 - 0.25;
    const Case cases[] = {{6554, 0.0}, {-8192, 0.0}, {-32768, 180.0 * 0.421875}, {16384, -180.0 * d * d * d}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.axis);
        SDL_JoystickSetVirtualAxis(pad, 2, c.axis);
        ASSERT_TRUE(host.app->Update());
        double was = root->GetTime();
        root->Update(root);
        EXPECT_NEAR(was + c.speed * host.app->GetFrameTime(), root->GetTime(), 1e-9);
    }
    EXPECT_TRUE(root->IsPaused()) << "scrubbing keeps the state";

    SDL_JoystickSetVirtualAxis(pad, 2, 0);
    SDL_JoystickSetVirtualButton(pad, 7, SDL_PRESSED);
    const bool paused[] = {false, false};
    for (bool p : paused)
    {
        ASSERT_TRUE(host.app->Update());
        root->Update(root);
        EXPECT_EQ(p, root->IsPaused()) << "toggled once while held";
    }
    SDL_JoystickSetVirtualButton(pad, 7, SDL_RELEASED);
    ASSERT_TRUE(host.app->Update());
    SDL_JoystickSetVirtualButton(pad, 7, SDL_PRESSED);
    ASSERT_TRUE(host.app->Update());
    root->Update(root);
    EXPECT_TRUE(root->IsPaused());
    // Another widget's update is not the root's.
    SDL_JoystickSetVirtualAxis(pad, 2, -32768);
    ASSERT_TRUE(host.app->Update());
    double was = root->GetTime();
    root->Update(root->GetMainMenu());
    EXPECT_EQ(was, root->GetTime());
}

// A tool window stand-in that writes itself as a plain "widget" element.
class SavedWindow : public GUI::Widget
{
public:
    explicit SavedWindow(Draw2D::Blitter* blitter) : GUI::Widget(blitter) {}
    Xml::Element* SaveToXml() override
    {
        Xml::RWElement* element = Xml::RWElement::Create();
        element->SetName("widget");
        element->SetAttribute("pos", FormatVector2(GetPosition()));
        element->SetAttribute("size", FormatVector2(GetSize()));
        return element;
    }
};

std::string SyncBytes(SyncData& data)
{
    IO::MemoryStream stream;
    SyncDataFile::Write(&data, &stream);
    return std::string(stream.GetData(), stream.GetLength());
}

std::string RootTest::EditTheRamp()
{
    MakeRamp();
    SyncData* data = host.root->GetSyncData();
    data->SetBlockName(0, "Edited");
    return SyncBytes(*data);
}

TEST_F(RootTest, SavesAndLoadsTheProjectInItsDataFolder)
{
    Root* root = host.root;
    EXPECT_EQ("Studio::Root::Save(): No data folder set", MessageOf([&] { root->Save(); }));
    EXPECT_EQ("Studio::Root::Load(): No data folder set", MessageOf([&] { root->Load(); }));

    KorvanTest::ScratchFolder scratch("studio_root");
    Managed<IO::FileSystem> folder(IO::NativeFileSystem::Create(String(scratch.Root().c_str())));
    root->SetDataFolder(FolderResource(folder.Get()));
    MakeRamp();
    const int menus = root->GetChildCount();
    SavedWindow* windows[2] = {new SavedWindow(root->GetBlitter()), new SavedWindow(root->GetBlitter())};
    windows[0]->SetPosition(120, 40);
    windows[0]->SetSize(50, 60);
    windows[1]->SetPosition(-3, 7);
    for (SavedWindow* w : windows)
        root->AddChild(w);
    // The camera editor writes nothing into the layout.
    Studio::CameraEditor* editor = new Studio::CameraEditor(root->GetSkin(), root, nullptr);
    root->AddChild(editor);
    ASSERT_EQ(KorvanTest::NoException, MessageOf([&] { root->Save(); }));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<studio_root >\n"
              "  <widget pos=\"(120, 40)\" size=\"(50, 60)\" />\n"
              "  <widget pos=\"(-3, 7)\" size=\"(100, 100)\" />\n"
              "</studio_root>\n",
              KorvanTest::ReadFile(scratch.File("gui_layout.xml")));
    EXPECT_EQ(SyncBytes(*root->GetSyncData()), KorvanTest::ReadFile(scratch.File("syncdata.bin")));

    // The saved windows go; the file's come back as plain widgets, in file order, shown.
    for (SavedWindow* w : windows)
        w->Close();
    editor->Close();
    GUI::Widget::CollectGarbage();
    ASSERT_EQ(menus, root->GetChildCount());
    ProbeProxy::GetGlobal()->GetProbe("Studio.Ramp");
    root->GetSyncData()->Clear();
    IO::FileSystem* own = ResourceProxy::GetGlobal()->GetFileSystem();
    root->Load();
    EXPECT_EQ(own, ResourceProxy::GetGlobal()->GetFileSystem());
    ASSERT_EQ(menus + 2, root->GetChildCount());
    const Math::Vector2t<int> at[2] = {{120, 40}, {-3, 7}}, size[2] = {{50, 60}, {100, 100}};
    for (int i = 0; i < 2; ++i)
    {
        GUI::Widget* w = root->GetChild(menus + i);
        EXPECT_EQ(at[i], w->GetPosition()) << i;
        EXPECT_EQ(size[i], w->GetSize()) << i;
        EXPECT_TRUE(w->IsVisible());
    }
    EXPECT_TRUE(root->GetChild(menus + 1)->HasFocus()) << "the last adopted has the focus";
    EXPECT_EQ(1, root->GetSyncData()->GetTrackCount());
    EXPECT_EQ(1, root->GetSyncData()->GetBlockCount());

    // A second load finds the layout emptied in the proxy's cache and adds nothing, but reads the sync data
    // again.
    SyncData other;
    other.AddTrack(".A");
    other.AddTrack(".B");
    KorvanTest::WriteFile(scratch.File("syncdata.bin"), SyncBytes(other));
    root->Load();
    EXPECT_EQ(menus + 2, root->GetChildCount());
    EXPECT_EQ(2, root->GetSyncData()->GetTrackCount());
    EXPECT_EQ(0, root->GetSyncData()->GetBlockCount());
}

// A project that cannot be saved is saved not at all: the box tells which file and the system's reason, the
// edits stay in the studio, and the project saved before keeps both its files byte for byte, with nothing
// beside them. The cases that mount (a small file system, a binding over a name) need root, as CI runs
// them; elsewhere the test says it skipped them.
TEST_F(RootTest, AFailedSaveProjectIsShownWithItsReasonAndTheEditsAndTheSavedProjectStay)
{
    // Message boxes say their text on stderr instead of waiting for a click, also where a display is: a
    // test script runs (one that would close any dialog).
    setenv("KORVAN_TEST_UI", "close", 1);
    Root* root = host.root;
    const std::string edited = EditTheRamp();
    SyncData* data = root->GetSyncData();
    // A layout of some 450 bytes, beyond the file-size limit below, which leaves the box's line room.
    for (int i = 0; i < 8; ++i)
        root->AddChild(new SavedWindow(root->GetBlitter()));

    KorvanTest::ScratchFolder scratch("studio_root_save");
    const std::string archive = scratch.File("data.zip");
    KorvanTest::WriteZip(archive, {{"studio/syncdata.bin", std::string(20, '\0'), false}});
    Managed<IO::FileSystem> zip(Loaders::ZipFileSystem::Create(String(archive.c_str())));
    const std::string oldLayout = "<studio_root/>\n", oldSync = std::string(20, '\0');
    using Held = std::vector<std::shared_ptr<void>>;
    struct Case
    {
        const char* what;
        // The native folder of the project saved before, and what stands there besides; null: the archive.
        const char* folder;
        // Readies the folder, keeping what it makes in held; false where the machine cannot make the case.
        std::function<bool(const std::filesystem::path&, Held&)> prepare;
        // The file the box names, in the folder, and the reason; without a file, the whole text.
        const char* file;
        std::string reason;
    };
    const auto native = [&](const char* name) { return scratch.File(name) + "/"; };
    const auto small = [](const std::filesystem::path& at, Held& held)
    {
        auto made = std::make_shared<KorvanTest::SmallFileSystem>(at);
        held.push_back(made);
        if (made->Mounted())
        {
            KorvanTest::WriteFile((at / "gui_layout.xml").string(), "<studio_root/>\n");
            KorvanTest::WriteFile((at / "syncdata.bin").string(), std::string(20, '\0'));
        }
        return made;
    };
    const Case cases[] = {
        {"the archive's read-only folder", nullptr, nullptr, nullptr,
         "Could not save studio/gui_layout.xml: the archive " + archive + " cannot be written"},
        {"a folder where the layout file stands", "layout",
         [](const std::filesystem::path& at, Held&)
         {
             std::filesystem::remove(at / "gui_layout.xml");
             return std::filesystem::create_directories(at / "gui_layout.xml");
         },
         "gui_layout.xml", "Is a directory"},
        {"a folder where the sync data stands", "sync",
         [](const std::filesystem::path& at, Held&)
         {
             std::filesystem::remove(at / "syncdata.bin");
             return std::filesystem::create_directories(at / "syncdata.bin");
         },
         "syncdata.bin", "Is a directory"},
        {"a file-size limit", "limited",
         [](const std::filesystem::path&, Held& held)
         {
             auto limit = std::make_shared<KorvanTest::FileSizeLimit>(300);
             held.push_back(limit);
             return limit->Made();
         },
         "gui_layout.xml", "File too large"},
        {"a full file system", "full",
         [&](const std::filesystem::path& at, Held& held)
         {
             auto made = small(at, held);
             return made->Mounted() && made->Fill();
         },
         "gui_layout.xml", "No space left on device"},
        {"a read-only file system", "readonly",
         [&](const std::filesystem::path& at, Held& held) { return small(at, held)->MakeReadOnly(); },
         "gui_layout.xml", "Read-only file system"},
        {"a sync data file the folder may not replace, after the layout was moved into place", "busy",
         [](const std::filesystem::path& at, Held& held)
         {
             const std::filesystem::path source = at.parent_path() / "busy.bound";
             KorvanTest::WriteFile(source.string(), std::string(20, '\0'));
             auto binding = std::make_shared<KorvanTest::BindMount>(source, at / "syncdata.bin");
             held.push_back(binding);
             return binding->Mounted();
         },
         "syncdata.bin", "Device or resource busy"},
    };
    GUI::MenuItem* save = root->GetMenuEntry(Root::EntrySaveProject);
    Input::MouseEvent left = {};
    left.kind = Input::MouseEventUp;
    left.buttons = 1;
    std::string skipped;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Managed<IO::FileSystem> folder;
        std::filesystem::path at;
        Held held;
        if (c.folder)
        {
            at = scratch.path / c.folder;
            std::filesystem::create_directories(at);
            KorvanTest::WriteFile((at / "gui_layout.xml").string(), oldLayout);
            KorvanTest::WriteFile((at / "syncdata.bin").string(), oldSync);
            // Checked before anything is filled: a case that is not made writes nowhere.
            if (!c.prepare(at, held))
            {
                skipped += std::string(skipped.empty() ? "" : "; ") + c.what;
                continue;
            }
            folder = IO::NativeFileSystem::Create(String(native(c.folder).c_str()));
        }
        else
            folder = new SubFileSystem("studio", FolderResource(zip.Get()));
        root->SetDataFolder(FolderResource(folder.Get()));
        std::set<std::string> before;
        if (c.folder)
            for (const auto& entry : std::filesystem::directory_iterator(at))
                before.insert(entry.path().filename().string());
        root->GetMainMenu()->Show();
        testing::internal::CaptureStderr();
        const std::string message = MessageOf([&] { root->OnClick(save, left); });
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ("(no exception)", message);
        const std::string text =
            c.file ? "Could not save " + native(c.folder) + c.file + ": " + c.reason : c.reason;
        EXPECT_EQ("Save Project: " + text + "\n", said);
        EXPECT_FALSE(root->GetMainMenu()->IsVisible());
        EXPECT_EQ(edited, SyncBytes(*data)) << "the edits stay";
        if (c.folder)
        {
            std::set<std::string> after;
            for (const auto& entry : std::filesystem::directory_iterator(at))
                after.insert(entry.path().filename().string());
            EXPECT_EQ(before, after) << "nothing left beside the files";
            if (std::filesystem::is_regular_file(at / "gui_layout.xml"))
            {
                EXPECT_EQ(oldLayout, KorvanTest::ReadFile((at / "gui_layout.xml").string()));
            }
            if (std::filesystem::is_regular_file(at / "syncdata.bin"))
            {
                EXPECT_EQ(oldSync, KorvanTest::ReadFile((at / "syncdata.bin").string()));
            }
        }
        root->Render();
    }

    // Once the folder can be written, the same edits are saved; what stands at the names beside the files,
    // a folder and a link to a file elsewhere, belongs to someone else and stays as it was.
    const std::filesystem::path sync = scratch.path / "sync";
    std::filesystem::remove_all(sync / "syncdata.bin");
    std::filesystem::create_directories(sync / "syncdata.bin.part");
    KorvanTest::WriteFile(scratch.File("elsewhere"), "not the studio's");
    std::filesystem::create_symlink(scratch.File("elsewhere"), sync / "gui_layout.xml.part");
    Managed<IO::FileSystem> writable(IO::NativeFileSystem::Create(String(native("sync").c_str())));
    root->SetDataFolder(FolderResource(writable.Get()));
    testing::internal::CaptureStderr();
    root->OnClick(save, left);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(edited, KorvanTest::ReadFile(scratch.File("sync/syncdata.bin")));
    EXPECT_NE(oldLayout, KorvanTest::ReadFile(scratch.File("sync/gui_layout.xml")));
    EXPECT_EQ("not the studio's", KorvanTest::ReadFile(scratch.File("elsewhere")));
    EXPECT_TRUE(std::filesystem::is_symlink(sync / "gui_layout.xml.part"));
    EXPECT_TRUE(std::filesystem::is_directory(sync / "syncdata.bin.part"));
    if (!skipped.empty())
        GTEST_SKIP() << "not made on this machine (mounting needs root): " << skipped;
}

// A project that cannot be loaded from the menu changes nothing: the box tells why, and the studio goes on
// with its windows, its tracker showing its block and the sync data as they were.
TEST_F(RootTest, AFailedLoadProjectIsShownWithItsReasonAndTheStudioStaysAsItWas)
{
    // Message boxes say their text on stderr instead of waiting for a click, also where a display is: a
    // test script runs (one that would close any dialog).
    setenv("KORVAN_TEST_UI", "close", 1);
    Root* root = host.root;
    const std::string edited = EditTheRamp();
    SyncData* data = root->GetSyncData();
    Input::MouseEvent left = {};
    left.kind = Input::MouseEventUp;
    left.buttons = 1;
    root->OnClick(root->GetMenuEntry(Root::EntryTracker), left);
    Tracker* tracker = root->GetTracker();
    ASSERT_NE(nullptr, tracker);
    tracker->SetBlock(data->GetBlock(0));

    KorvanTest::ScratchFolder scratch("studio_root_load");
    const std::string good = "<studio_root><widget/></studio_root>";
    // A tracker made and told to the root before the layout fails.
    const std::string failing = "<studio_root><tracker/><bogus/></studio_root>";
    const std::string sync = std::string(20, '\0');
    // The edited project's sync data cut in half.
    const std::string damaged = edited.substr(0, edited.size() / 2);
    struct Case
    {
        const char* what;
        const char* folder;          // null: no data folder
        const std::string* layout;   // null: no file
        const std::string* syncData; // null: no file
        const char* reason;
        const char* kept = nullptr; // a copy of old bytes that a save kept beside the files
    };
    // The proxy keeps the document of a layout it has read, whichever folder it came from: the failing
    // one comes last.
    const Case cases[] = {
        {"no data folder", nullptr, nullptr, nullptr, "Studio::Root::Load(): No data folder set"},
        {"no layout file", "unlaid", nullptr, &sync, "gui_layout.xml"},
        {"no sync data file", "good", &good, nullptr, "syncdata.bin"},
        {"damaged sync data", "damaged", &good, &damaged,
         "SyncData::Load(): syncdata.bin is damaged in block slot 0: Unable to read data from stream"},
        {"damaged sync data with a copy of its old bytes beside it", "kept", &good, &damaged,
         "SyncData::Load(): syncdata.bin is damaged in block slot 0: Unable to read data from stream; a copy "
         "of "
         "its old bytes that a save kept lies beside it: syncdata.bin.old-k3pt00\n",
         "syncdata.bin.old-k3pt00"},
        {"a layout that fails part way", "failing", &failing, &sync,
         "GUI Loader: Unsupported widget name 'bogus', try another loader"},
    };
    GUI::MenuItem* load = root->GetMenuEntry(Root::EntryLoadProject);
    // The windows shown; a tracker's menus are hidden children of the root.
    auto shown = [root]
    {
        int count = 0;
        for (int i = 0; i < root->GetChildCount(); ++i)
            count += root->GetChild(i)->IsVisible();
        return count;
    };
    const int windows = shown();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Managed<IO::FileSystem> folder;
        if (c.folder)
        {
            const std::string path = scratch.File(c.folder) + "/";
            std::filesystem::create_directories(path);
            if (c.layout)
                KorvanTest::WriteFile(path + "gui_layout.xml", *c.layout);
            if (c.syncData)
                KorvanTest::WriteFile(path + "syncdata.bin", *c.syncData);
            if (c.kept)
                KorvanTest::WriteFile(path + c.kept, edited);
            folder = IO::NativeFileSystem::Create(String(path.c_str()));
            root->SetDataFolder(FolderResource(folder.Get()));
        }
        root->GetMainMenu()->Show();
        testing::internal::CaptureStderr();
        std::string message = MessageOf([&] { root->OnClick(load, left); });
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ("(no exception)", message);
        EXPECT_EQ(0u, said.find("Load Project: ")) << said;
        EXPECT_NE(std::string::npos, said.find(c.reason)) << said;
        EXPECT_FALSE(root->GetMainMenu()->IsVisible());
        EXPECT_EQ(edited, SyncBytes(*data)) << "the sync data as it was";
        EXPECT_EQ(windows, shown()) << "no window of the file";
        EXPECT_EQ(tracker, root->GetTracker());
        EXPECT_EQ(data->GetBlock(0), tracker->GetBlock());
        GUI::Widget::CollectGarbage();
    }
}

// Sync data with a key the show cannot play is refused by Load Project as damage is: the box names the
// place, and the studio keeps its edits and adds no window of the project.
TEST_F(RootTest, LoadProjectRefusesKeysTheShowCannotPlayAndKeepsTheEdits)
{
    setenv("KORVAN_TEST_UI", "close", 1);
    Root* root = host.root;
    const std::string edited = EditTheRamp();
    KorvanTest::ScratchFolder scratch("studio_root_unplayable");
    Managed<IO::FileSystem> folder(IO::NativeFileSystem::Create(String(scratch.Root().c_str())));
    root->SetDataFolder(FolderResource(folder.Get()));
    KorvanTest::WriteFile(scratch.File("gui_layout.xml"), "<studio_root><widget/></studio_root>");
    Input::MouseEvent left = {};
    left.kind = Input::MouseEventUp;
    left.buttons = 1;
    const int children = root->GetChildCount();
    struct Case
    {
        const char* what;
        Key first; // in place of the ramp's first key
        const char* reason;
    };
    const Case cases[] = {
        {"an unknown mode", {7, 0.0f, 0.0f, 0}, "key 0 of pattern 0 has an interpolation of 7"},
        {"a value that is no number",
         {InterpolationModeLinear, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0},
         "key 0 of pattern 0 has a left value of nan"},
        {"an infinite value",
         {InterpolationModeLinear, 0.0f, std::numeric_limits<float>::infinity(), 0},
         "key 0 of pattern 0 has a right value of inf"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        IO::MemoryStream bytes;
        bytes.Write(edited.data(), 1, (int)edited.size());
        bytes.Seek(IO::SeekOriginBegin, 0);
        SyncData unplayable;
        SyncDataFile::Read(&unplayable, &bytes);
        // The writer refuses such a key: a key of values no other bytes hold is written, and then the
        // case's key over it.
        const Key marker = {InterpolationModeLinear, 1234.5f, -4321.5f, 0};
        unplayable.GetBlock(0)->patterns[0]->SetKey(marker);
        std::string file = SyncBytes(unplayable);
        const size_t at = file.find(std::string(reinterpret_cast<const char*>(&marker), sizeof marker));
        ASSERT_NE(std::string::npos, at);
        file.replace(at, sizeof marker, reinterpret_cast<const char*>(&c.first), sizeof c.first);
        KorvanTest::WriteFile(scratch.File("syncdata.bin"), file);

        testing::internal::CaptureStderr();
        std::string message =
            MessageOf([&] { root->OnClick(root->GetMenuEntry(Root::EntryLoadProject), left); });
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ("(no exception)", message);
        EXPECT_EQ(
            0u, said.find(
                    std::string("Load Project: SyncData::Load(): syncdata.bin is damaged in block slot 0: ") +
                    c.reason))
            << said;
        EXPECT_EQ(edited, SyncBytes(*root->GetSyncData())) << "the sync data as it was";
        EXPECT_EQ(children, root->GetChildCount()) << "no window of the project";
    }
}

TEST_F(RootTest, AFailingLayoutPassesItsErrorAndTheProxyKeepsItsFileSystem)
{
    Root* root = host.root;
    KorvanTest::ScratchFolder scratch("studio_root_failing");
    Managed<IO::FileSystem> folder(IO::NativeFileSystem::Create(String(scratch.Root().c_str())));
    root->SetDataFolder(FolderResource(folder.Get()));
    KorvanTest::WriteFile(scratch.File("gui_layout.xml"), "<studio_root><widget/><bogus/></studio_root>");
    KorvanTest::WriteFile(scratch.File("syncdata.bin"), std::string(20, '\0'));
    IO::FileSystem* own = ResourceProxy::GetGlobal()->GetFileSystem();
    const int children = root->GetChildCount();
    std::string message = MessageOf([&] { root->Load(); });
    EXPECT_NE(std::string::npos,
              message.find("GUI Loader: Unsupported widget name 'bogus', try another loader"))
        << message;
    EXPECT_EQ(own, ResourceProxy::GetGlobal()->GetFileSystem());
    EXPECT_EQ(children, root->GetChildCount());
    GUI::Widget::CollectGarbage();
}

// A save cut off while it wrote the layout in place leaves it cut and a whole copy of its old bytes beside
// it: the failed load tells of the copy on a line of its own after the loaders' lines.
TEST_F(RootTest, ACutLayoutIsToldOfWithTheCopyOfItsOldBytesThatASaveKeptBesideIt)
{
    Root* root = host.root;
    KorvanTest::ScratchFolder scratch("studio_root_kept_layout");
    Managed<IO::FileSystem> folder(IO::NativeFileSystem::Create(String(scratch.Root().c_str())));
    root->SetDataFolder(FolderResource(folder.Get()));
    const std::string layout = "<studio_root><widget/></studio_root>";
    KorvanTest::WriteFile(scratch.File("gui_layout.xml"), layout.substr(0, layout.size() / 2));
    KorvanTest::WriteFile(scratch.File("gui_layout.xml.old-k3pt00"), layout);
    KorvanTest::WriteFile(scratch.File("syncdata.bin"), std::string(20, '\0'));
    const int children = root->GetChildCount();
    const std::string message = MessageOf([&] { root->Load(); });
    EXPECT_EQ(0u, message.find("Descriptor 'gui_layout.xml' could not be converted to an object: \n"))
        << message;
    const std::string told = "XmlLoader: Failed to read Element name\ngui_layout.xml: a copy of its old "
                             "bytes that a save kept lies "
                             "beside it: gui_layout.xml.old-k3pt00\n";
    ASSERT_GE(message.size(), told.size()) << message;
    EXPECT_EQ(told, message.substr(message.size() - told.size())) << message;
    EXPECT_EQ(children, root->GetChildCount());
    GUI::Widget::CollectGarbage();
}

} // namespace
