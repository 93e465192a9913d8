// The demo's studio loop on a real X server, used through its windows with real X input: the demo's own
// Run on the built archive with the studio mode on, its "studio" folder a writable one that holds a layout
// (a sequencer and a tracker) and sync data (blocks "A", "B" and "C"). A block is deleted, one drawn and
// renamed, keys are typed into the tracker, the project saved and loaded again through the main menu, and
// Escape ends the loop; the reloaded sync data must hold what was entered, and the saved file the same.
// The window manager's close request ends the loop too.
//
// The input comes from a thread of its own, in turns with the loop: a part under the key the studio's
// "Part" probe keeps (0, the sync data has no "Part" track) waits in each frame while the thread looks at
// the widgets and sends its input, so that the two never touch the studio at the same time.
#include "demos/quelfor/Demo.h"
#include "demos/quelfor/Part.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/d3d9/DX9DeviceFactory.h"
#include "korvan/io/MemoryStream.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan/platform/Window.h"
#include "korvan2utils/resources/ResourceProxy.h"
#include "korvan2utils/resources/ZipFileSystem.h"
#include "korvan2utils/studio/Root.h"
#include "korvan2utils/studio/Sequencer.h"
#include "korvan2utils/studio/SyncDataFile.h"
#include "korvan2utils/studio/Tracker.h"
#include "tests/ChildProcess.h"
#include "tests/demos/quelfor/StudioMode.h"
#include "tests/korvan2utils/resources/ZipFixture.h"

// Last: the X headers define macros (None, Bool) that would break the headers above.
#include "tests/compat/win32/XTestInput.h"

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace Korvan::Utils::Studio;

namespace
{

class ScriptFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The loop and the script take turns: the loop stops at each frame until the script hands it back.
class Turns
{
public:
    // The loop's side, once a frame.
    void Frame()
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (over)
            return;
        scriptsTurn = true;
        changed.notify_all();
        changed.wait(lock, [this] { return !scriptsTurn || over; });
    }
    // No more turns: the loop has ended, or the script has.
    void End()
    {
        std::lock_guard<std::mutex> lock(mutex);
        over = true;
        changed.notify_all();
    }
    // The script's side: waits until the loop stands at a frame; false when it never will again.
    bool Take()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The demo loads its whole show first.
        changed.wait_for(lock, std::chrono::seconds(600), [this] { return scriptsTurn || over; });
        return scriptsTurn && !over;
    }
    void Give()
    {
        std::lock_guard<std::mutex> lock(mutex);
        scriptsTurn = false;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool scriptsTurn = false;
    bool over = false;
};

class TurnTaker : public Part
{
public:
    explicit TurnTaker(Turns* turns) : turns(turns) {}
    void Render(State*) override { turns->Frame(); }

private:
    Turns* turns;
};

const char* const Layout = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                           "<studio_root>\n"
                           "  <sequencer pos=\"(0, 0)\" size=\"(1000, 260)\" />\n"
                           "  <tracker pos=\"(0, 300)\" size=\"(600, 300)\" />\n"
                           "</studio_root>\n";

std::string Bytes(SyncData* data)
{
    IO::MemoryStream stream;
    SyncDataFile::Write(data, &stream);
    return std::string(stream.GetData(), stream.GetLength());
}

// Group ".Test" of the tracks ".Test.A" and ".Test.B", and its blocks "A", "B", "C" over bars 0 to 12.
std::string FirstSyncData()
{
    Managed<SyncData> data(new SyncData);
    TrackGroup* group = data->GetGroup(data->AddGroup(".Test"));
    for (const char* track : {".Test.A", ".Test.B"})
        group->tracks.Add(data->GetTrack(data->AddTrack(track)));
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i)
        data->SetBlockName(data->CreateBlock(i * 256, 256, group), names[i]);
    return Bytes(data.Get());
}

// A widget's top left corner in the window.
Math::Vector2t<int> Corner(GUI::Widget* w)
{
    return w->GetParentOrigin() + w->GetPosition();
}

Math::Vector2t<int> Middle(GUI::Widget* w)
{
    Math::Vector2t<int> s = w->GetSize();
    return Corner(w) + Math::Vector2t<int>(s.x / 2, s.y / 2);
}

template <class T> T* Find(Root* root)
{
    for (int i = root->GetChildCount() - 1; i >= 0; --i)
        if (T* t = dynamic_cast<T*>(root->GetChild(i)))
            return t;
    return nullptr;
}

// What a user does, from the script's thread. Everything that looks at the studio runs in the script's
// turn.
class Script
{
public:
    Script(Turns* turns, Demo* demo, const std::string& folder) : turns(turns), demo(demo), folder(folder) {}

    // The demo's window, once it is mapped and given the keyboard focus.
    void Attach()
    {
        Next("the window",
             [this]
             {
                 testing::AssertionResult attached = x.Attach(demo->GetWindow()->GetHandle());
                 if (!attached)
                     throw ScriptFailure(attached.message());
                 root = ResourceProxy::GetGlobal()->GetStudioRoot();
             });
        Until(
            "the window mapped",
            [this]
            {
                XWindowAttributes attributes = {};
                XGetWindowAttributes(x.display, x.xWindow, &attributes);
                return attributes.map_state == IsViewable;
            },
            [this] { x.Focus(); });
    }

    void Run()
    {
        Attach();
        // Keys reach the window once it knows it has the focus.
        Until("the keyboard focus",
              [this] { return GetForegroundWindow() == demo->GetWindow()->GetHandle(); });
        keyboard = true;
        SyncData* data = root->GetSyncData();
        Until("the layout and the sync data loaded",
              [&]
              {
                  sequencer = Find<Sequencer>(root);
                  tracker = root->GetTracker();
                  return sequencer && tracker && data->GetBlockCount() == 3 && sequencer->FindBlockWidget(2);
              });

        // Space pauses, so that the views stay where they are.
        Next("the space bar", [this] { x.Tap(XK_space); });
        Until("the pause", [this] { return root->IsPaused(); });

        // "B" clicked and deleted with the Delete key.
        Next("B clicked", [this] { Click(sequencer->FindBlockWidget(1)); });
        Until(
            "B selected", [this] { return sequencer->GetSelection().GetCount() == 1; },
            [this] { x.Tap(XK_Delete); });
        Until("B deleted", [&] { return data->GetBlock(1) == nullptr; });
        Frames(3);
        Next("A and C named so",
             [&]
             {
                 if (data->GetBlock(0)->name != String("A") || data->GetBlock(2)->name != String("C"))
                     throw ScriptFailure(std::string("after deleting B: ") +
                                         data->GetBlock(0)->name.GetCString() + ", " +
                                         data->GetBlock(2)->name.GetCString());
             });

        // A block drawn over bars 14 to 18 of the group's row, then renamed "drawn".
        Next("the block drawn",
             [this]
             {
                 GUI::Widget* row = sequencer->GetTrackWidget(0);
                 int y = Middle(row).y;
                 int left = row->GetParentOrigin().x + sequencer->TimeToPixel(14 * 64) + 1;
                 int right = row->GetParentOrigin().x + sequencer->TimeToPixel(18 * 64) + 1;
                 x.MoveTo(left, y);
                 x.Button(1, true);
                 x.MoveTo((left + right) / 2, y);
                 x.MoveTo(right, y);
                 x.Button(1, false);
             });
        Until("the drawn block shown",
              [&] { return data->GetBlockCount() == 4 && sequencer->FindBlockWidget(3); });
        Frames(3);
        Next("the drawn block clicked",
             [&]
             {
                 Block* drawn = data->GetBlock(3);
                 if (drawn->start != 14 * 64 || drawn->length != 4 * 64 || drawn->name != String("Block"))
                     throw ScriptFailure(std::string("drawn: ") + std::to_string(drawn->start) + ", " +
                                         std::to_string(drawn->length) + ", " + drawn->name.GetCString());
                 Click(sequencer->FindBlockWidget(3));
             });
        Until(
            "its name edited", [this] { return sequencer->FindBlockWidget(3)->GetNameBox()->HasFocus(); },
            [this]
            {
                for (int i = 0; i < 5; ++i)
                    x.Tap(XK_BackSpace);
                for (KeySym key : {XK_d, XK_r, XK_a, XK_w, XK_n})
                    x.Tap(key);
            });
        Until("the rename", [&] { return data->GetBlock(3)->name == String("drawn"); });

        // The click on the block opened it in the tracker: "1.5" at row 1 of the first track, Down, "2, 3",
        // Tab, "-4", typed without a pause.
        // The tracker lays the block's tracks out side by side after it takes the block, in a frame of its
        // own: the click waits until the first track's cell stands beside the second's, at its final width.
        Until(
            "the block in the tracker",
            [&]
            {
                GUI::Widget* first = tracker->GetCell(0, 1);
                GUI::Widget* second = tracker->GetCell(1, 1);
                return tracker->GetBlock() == data->GetBlock(3) && tracker->GetVisibleColumns() == 2 &&
                       second->IsVisible() && first->GetSize().x > 20 && second->GetSize().x > 20 &&
                       Corner(first).x + first->GetSize().x <= Corner(second).x;
            },
            [this] { Click(tracker->GetCell(0, 1)); });
        Until(
            "the cell edited", [this] { return tracker->GetCell(0, 1)->GetTextBox()->HasFocus(); },
            [this]
            {
                for (KeySym key :
                     {XK_1, XK_period, XK_5, XK_Down, XK_2, XK_comma, XK_space, XK_3, XK_Tab, XK_minus, XK_4})
                    x.Tap(key);
            });
        Until("the keys",
              [&]
              {
                  Studio::Key key;
                  return data->GetBlock(3)->patterns[1]->GetKeyAt(32, key) && key.rightValue == -4.0f;
              });
        Next("the space typed into a value",
             [this]
             {
                 if (!root->IsPaused())
                     throw ScriptFailure("a space typed into a cell toggled play");
             });

        // Saved, and loaded again, through the main menu; Escape ends the studio.
        Choose(Root::EntryProject, Root::EntrySaveProject);
        saved = KorvanTest::ReadFile(folder + "syncdata.bin");
        Choose(Root::EntryProject, Root::EntryLoadProject);
        Frames(3);
        Next("the end", [this] { x.Tap(XK_Escape); });
    }

    // A script that fails ends the studio as the user would, or with the close request where it has no
    // keyboard yet.
    void Stop()
    {
        if (keyboard)
            x.Tap(XK_Escape);
        else if (x.xWindow)
            x.RequestClose();
        if (x.display)
            x.Sync();
    }

    // Frames go by until done holds at one of them, then act runs in that frame.
    void Until(const std::string& what, const std::function<bool()>& done,
               const std::function<void()>& act = nullptr)
    {
        for (testing_xinput::Deadline deadline(120);;)
        {
            if (!turns->Take())
                throw ScriptFailure("the studio ended before: " + what);
            bool reached = false;
            try
            {
                reached = done();
                if (reached && act)
                {
                    act();
                    // Xlib keeps requests until it is flushed.
                    x.Sync();
                }
            }
            catch (...)
            {
                turns->Give();
                throw;
            }
            turns->Give();
            if (reached)
                return;
            if (deadline.Passed())
                throw ScriptFailure("never: " + what);
        }
    }

    // The act in the next frame.
    void Next(const std::string& what, const std::function<void()>& act)
    {
        Until(
            what, [] { return true; }, act);
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Until("a frame", [] { return true; });
    }

    void Click(GUI::Widget* w)
    {
        Math::Vector2t<int> at = Middle(w);
        x.MoveTo(at.x, at.y);
        x.Click(1);
    }

    // The main menu opened by a right click beside the windows, then the entry of the title's sub-menu.
    void Choose(Root::MenuEntry title, Root::MenuEntry entry)
    {
        GUI::MenuItem* titleItem = root->GetMenuEntry(title);
        GUI::MenuItem* entryItem = root->GetMenuEntry(entry);
        Next("the main menu's place",
             [this]
             {
                 x.MoveTo(700, 320);
                 x.Click(3);
             });
        Until(
            "the main menu", [this] { return root->GetMainMenu()->IsVisible(); },
            [&]
            {
                Math::Vector2t<int> at = Middle(titleItem);
                x.MoveTo(at.x, at.y);
            });
        Math::Vector2t<int> along;
        Until(
            "the sub-menu", [&] { return entryItem->IsVisible() && Middle(entryItem).x > 0; },
            [&]
            {
                // Along the title into the sub-menu, so that the pointer crosses no other title.
                along = Math::Vector2t<int>(Middle(entryItem).x, Middle(titleItem).y);
                x.MoveTo(along.x, along.y);
            });
        Until(
            "the sub-menu entry", [&] { return entryItem->IsVisible(); },
            [&]
            {
                Math::Vector2t<int> at = Middle(entryItem);
                x.MoveTo(at.x, at.y);
            });
        Until(
            "the entry highlighted", [&] { return entryItem->IsHighlighted(); }, [this] { x.Click(1); });
        Until("the menu closed", [this] { return !root->GetMainMenu()->IsVisible(); });
    }

    Turns* turns;
    Demo* demo;
    std::string folder;
    testing_xinput::XTestInput x;
    Root* root = nullptr;
    Sequencer* sequencer = nullptr;
    Tracker* tracker = nullptr;
    bool keyboard = false;
    std::string saved;
};

// The studio's loop on this thread while the input thread works through its script; then the turns end and
// the input thread is joined. Answers the engine exception that ended the loop, or "(no exception)".
std::string RunTheLoop(Demo& demo, Turns& turns, std::thread& input)
{
    std::string stopped = "(no exception)";
    try
    {
        demo.Run();
    }
    catch (const Exception& e)
    {
        stopped = e.GetMessage().GetCString();
    }
    turns.End();
    input.join();
    return stopped;
}

// The built archive with a writable "studio" folder that holds the layout and the first sync data, and the
// graphics backend, for a demo in studio mode.
struct StudioFiles
{
    StudioFiles()
    {
        // A message box (a failed save) says its text on stderr instead of waiting for a click: a test
        // script runs (one that would close any dialog).
        setenv("KORVAN_TEST_UI", "close", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        KorvanTest::WriteFile(folder + "gui_layout.xml", Layout);
        KorvanTest::WriteFile(folder + "syncdata.bin", FirstSyncData());
        archive = Loaders::ZipFileSystem::Create(QUELFOR_BUILT_ARCHIVE);
        studio = IO::NativeFileSystem::Create(String(folder.c_str()));
        files = new ArchiveWithStudioFolder(archive.Get(), studio.Get());
        backend = Graphics::DX9DeviceFactory::Create();
    }

    void SetUp(Demo& demo, Turns& turns)
    {
        demo.SetGraphicsBackend(backend.Get());
        demo.SetResolution(1024, 640);
        demo.SetFileSystem(files.Get());
        demo.*StudioModeFlag() = true;
        demo.AddPart(0, new TurnTaker(&turns));
    }

    KorvanTest::ScratchFolder scratch{"quelfor_studio_xvfb"};
    const std::string folder = scratch.Root();
    Managed<IO::FileSystem> archive;
    Managed<IO::FileSystem> studio;
    Managed<IO::FileSystem> files;
    Managed<Graphics::Device::Factory> backend;
};

// The window manager's close request ends the studio loop as Escape does: the demo's Run returns, and the
// demo with all it made goes in order afterwards, in the device's context. The loop loads its project on
// its first frame only once a process: each test of the loop runs in a child process of its own.
TEST(StudioCloseXvfbTest, TheCloseRequestEndsTheStudio)
{
    if (!KorvanTest::InProcessOfItsOwn())
        return;
    StudioFiles files;
    Turns turns;
    std::string problem, stopped;
    {
        Demo demo;
        files.SetUp(demo, turns);
        Script script(&turns, &demo, files.folder);
        std::thread input(
            [&]
            {
                try
                {
                    script.Attach();
                    script.Next("the close request", [&] { script.x.RequestClose(); });
                    // The loop ends by itself within a few frames, well within a generous deadline.
                    for (testing_xinput::Deadline deadline(120); turns.Take(); turns.Give())
                        if (deadline.Passed())
                        {
                            problem = "the studio still ran 120 seconds after the close request";
                            script.x.Tap(XK_Escape);
                            script.x.Sync();
                            break;
                        }
                }
                catch (const ScriptFailure& e)
                {
                    problem = e.what();
                    script.Stop();
                }
                turns.End();
            });
        stopped = RunTheLoop(demo, turns, input);
    }
    GUI::Widget::CollectGarbage();
    EXPECT_EQ("", problem);
    EXPECT_EQ("(no exception)", stopped);
}

TEST(StudioXvfbTest, BlocksAndKeysEnteredThroughTheWindowsAreSavedAndLoadedAgain)
{
    if (!KorvanTest::InProcessOfItsOwn())
        return;
    StudioFiles files;
    const std::string& folder = files.folder;

    Turns turns;
    std::string problem, stopped, reloaded, shownAgain;
    std::vector<std::string> names;
    {
        Demo demo;
        files.SetUp(demo, turns);
        Script script(&turns, &demo, folder);
        std::thread input(
            [&]
            {
                try
                {
                    script.Run();
                }
                catch (const ScriptFailure& e)
                {
                    problem = e.what();
                }
                catch (const Exception& e)
                {
                    problem = std::string("the script met: ") + e.GetMessage().GetCString();
                }
                // The loop goes on by itself, to the Escape of the script's end.
                turns.End();
                if (!problem.empty())
                    script.Stop();
            });
        stopped = RunTheLoop(demo, turns, input);
        reloaded = Bytes(demo.GetSyncData());
        shownAgain = script.saved;
        SyncData* data = demo.GetSyncData();
        for (int i = 0; i < data->GetBlockCount(); ++i)
            names.push_back(data->GetBlock(i) ? data->GetBlock(i)->name.GetCString() : "(deleted)");
        ASSERT_EQ("", problem);
        ASSERT_EQ("(no exception)", stopped);

        // What was entered: B gone, C still "C", the drawn block renamed with its three keys.
        ASSERT_EQ(4, data->GetBlockCount());
        EXPECT_EQ((std::vector<std::string>{"A", "(deleted)", "C", "drawn"}), names);
        Block* drawn = data->GetBlock(3);
        EXPECT_EQ(14 * 64, drawn->start);
        EXPECT_EQ(4 * 64, drawn->length);
        EXPECT_EQ(data->GetGroup(0), drawn->group);
        struct Entered
        {
            int track, time;
            float left, right;
        };
        const Entered entered[] = {{0, 16, 1.5f, 1.5f}, {0, 32, 2.0f, 3.0f}, {1, 32, -4.0f, -4.0f}};
        for (const Entered& e : entered)
        {
            Studio::Key key;
            ASSERT_TRUE(drawn->patterns[e.track]->GetKeyAt(e.time, key)) << e.track << " at " << e.time;
            EXPECT_EQ(e.left, key.leftValue);
            EXPECT_EQ(e.right, key.rightValue);
            EXPECT_EQ(InterpolationModeLinear, key.interpolation);
        }
        EXPECT_EQ(2, drawn->patterns[0]->GetKeyCount());
        EXPECT_EQ(1, drawn->patterns[1]->GetKeyCount());
        for (int i : {0, 2})
            for (int track = 0; track < 2; ++track)
                EXPECT_EQ(0, data->GetBlock(i)->patterns[track]->GetKeyCount()) << i;
    }
    // As the program's entry does after the demo: the layout's container stays in the widget registry.
    GUI::Widget::CollectGarbage();
    // The file holds what the studio loaded back.
    EXPECT_EQ(reloaded, shownAgain);
    EXPECT_EQ(reloaded, KorvanTest::ReadFile(folder + "syncdata.bin"));
}

} // namespace
