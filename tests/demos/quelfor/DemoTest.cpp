// The demo's application on the stack, as the entry point keeps it: loading behind the loading bar on the
// headless Direct3D 9 device over an in-memory archive, a program that does not compile, and the parts
// released once each when the demo goes, with the references that the loading bar holds given back.
#include "DemoFixture.h"

#include "demos/quelfor/Demo.h"
#include "demos/quelfor/Part.h"
#include "korvan/core/Buffer.h"
#include "korvan/io/BufferStream.h"
#include "korvan/io/MemoryStream.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan/platform/Window.h"
#include "korvan/platform/WindowProc.h"
#include "korvan2utils/gui/Widget.h"
#include "korvan2utils/resources/ZipFileSystem.h"
#include "korvan2utils/studio/Root.h"
#include "korvan2utils/studio/SyncData.h"
#include "korvan2utils/studio/SyncDataFile.h"
#include "tests/demos/quelfor/StudioMode.h"
#include "tests/korvan/io/RefusingDisks.h"
#include "tests/korvan2utils/loaders/AudioFixtures.h"
#include "tests/korvan2utils/resources/ZipFixture.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace DemoTest;

namespace
{

struct Destroyed
{
    std::vector<std::string> names;
};

class CountedPart : public Part
{
public:
    CountedPart(Destroyed* log, const char* name) : log(log), name(name) {}
    ~CountedPart() override { log->names.push_back(name); }
    void Render(State*) override {}

    Destroyed* log;
    std::string name;
};

TEST(DemoParts, EachPartIsReleasedOnceWhenTheDemoGoes)
{
    Destroyed log;
    {
        Demo demo;
        demo.AddPart(1, new CountedPart(&log, "first"));
        demo.AddPart(7, new CountedPart(&log, "second"));
        CountedPart* shared = new CountedPart(&log, "shared");
        demo.AddPart(3, shared);
        // One object under two keys holds one reference.
        demo.AddPart(4, shared);
        EXPECT_TRUE(log.names.empty());
    }
    std::sort(log.names.begin(), log.names.end());
    EXPECT_EQ((std::vector<std::string>{"first", "second", "shared"}), log.names);
}

class DemoRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        files->files["progressbar.cg"] = Text(kColourProgram);
        files->files["fbprog.cg"] = Text(kFramebufferProgram);
        files->files["typewriter.cg"] = Text(kTypewriterProgram);
        files->files["typewriter.ttf"] = ReadFile(kFontPath);
        files->files["music.ogg"] = KorvanTest::EncodeOgg(2, 22050, 22050);
        // Far more costs than loads: the bar ends short of the frame's right edge.
        Bytes costs(4);
        const int32_t count = 100;
        std::memcpy(costs.data(), &count, 4);
        for (int i = 0; i < count; ++i)
        {
            const double one = 1;
            const unsigned char* raw = reinterpret_cast<const unsigned char*>(&one);
            costs.insert(costs.end(), raw, raw + 8);
        }
        files->files["progressbar.bin"] = costs;
        factory = Graphics::DX9DeviceFactory::Create();
    }

    void TearDown() override
    {
        files->Release();
        // As the entry point does once the demo is gone: the studio's layout container is left to the
        // widget registry alone.
        GUI::Widget::CollectGarbage();
    }

    void Configure(Demo& demo)
    {
        demo.SetGraphicsBackend(factory.Get());
        demo.SetResolution(320, 160);
        demo.SetFileSystem(files);
    }

    KorvanTest::MemoryFileSystem* files = new KorvanTest::MemoryFileSystem();
    Managed<Graphics::Device::Factory> factory;
};

// The archive the build made, with a window message posted as soon as the music is opened: the message
// arrives while the loading bar shows.
class PostingArchive : public IO::FileSystem
{
public:
    PostingArchive(Demo* demo, UINT message, WPARAM key)
        : archive(Loaders::ZipFileSystem::Create(QUELFOR_BUILT_ARCHIVE)), demo(demo), message(message),
          key(key)
    {
    }
    IO::Stream* OpenFile(String path, IO::FileMode mode) override
    {
        if (path == String("music.ogg") && !posted)
        {
            posted = true;
            HWND window = demo->GetWindow()->GetHandle();
            if (message == WM_KEYDOWN)
            {
                WindowProc(window, WM_KEYDOWN, key, 0);
                WindowProc(window, WM_KEYUP, key, 0);
            }
            else if (message != WM_NULL)
                WindowProc(window, message, 0, 0);
        }
        if (path == String(hidden))
            throw Exception(String("File not found: ") + path);
        if (path == String(altered))
        {
            Managed<IO::Stream> whole(archive->OpenFile(path, mode));
            std::string bytes(whole->GetLength(), '\0');
            whole->Read(&bytes[0], 1, (int)bytes.size());
            bytes = alter(bytes);
            Managed<Buffer> changed(new Buffer((int)bytes.size()));
            std::memcpy(changed->GetData(), bytes.data(), bytes.size());
            return new BufferStream(changed.Get());
        }
        return archive->OpenFile(path, mode);
    }
    void GetFiles(String directory, Array<IO::FileInfo*>* files) override
    {
        archive->GetFiles(directory, files);
    }

    Managed<IO::FileSystem> archive;
    Demo* demo;
    UINT message;
    WPARAM key;
    bool posted = false;
    // A file the archive does not have, and one whose bytes it hands out changed by alter.
    const char* hidden = "";
    const char* altered = "";
    std::function<std::string(const std::string&)> alter;
};

// Escape and the close request during loading end the run after loading, before the show plays: the studio
// clock never moves. Without the close kept by the loading bar, the show would play its 230 seconds. The
// second run finds a fresh resource proxy only if the first one's went with its demo.
TEST_F(DemoRunTest, EscapeOrCloseDuringLoadingEndsTheRunWithoutPlaying)
{
    struct Case
    {
        const char* name;
        UINT message;
    };
    for (const Case& c : {Case{"close", WM_CLOSE}, Case{"Escape", WM_KEYDOWN}})
    {
        SCOPED_TRACE(c.name);
        Demo demo;
        demo.SetGraphicsBackend(factory.Get());
        demo.SetResolution(320, 180);
        PostingArchive* archive = new PostingArchive(&demo, c.message, VK_ESCAPE);
        demo.SetFileSystem(archive);
        archive->Release();
        EXPECT_EQ("(no exception)", MessageOf([&] { demo.Run(); }));
        EXPECT_TRUE(archive->posted);
        EXPECT_EQ(0.0, ResourceProxy::GetGlobal()->GetStudioRoot()->GetTime());
        // The loading bar and the studio root keep what they were given with references of their own.
        EXPECT_GE(demo.GetReferenceCount(), 2);
        EXPECT_NE(nullptr, demo.GetSyncData());
    }
}

// The built sync data with a key changed: the first key of a pattern of two keys or more in the block
// that starts last, so that its segment is played late in the show.
std::string WithALateKeyChanged(const std::string& bytes, const std::function<void(Studio::Key&)>& change)
{
    Studio::SyncData data;
    Managed<Buffer> buffer(new Buffer((int)bytes.size()));
    std::memcpy(buffer->GetData(), bytes.data(), bytes.size());
    Managed<BufferStream> stream(new BufferStream(buffer.Get()));
    Studio::SyncDataFile::Read(&data, stream.Get());
    Studio::Block* late = nullptr;
    Studio::Pattern* pattern = nullptr;
    for (int b = 0; b < data.GetBlockCount(); ++b)
    {
        Studio::Block* block = data.GetBlock(b);
        for (int j = 0; block && j < block->patterns.GetCount(); ++j)
            if (block->patterns[j]->GetKeyCount() >= 2 && (!late || block->start > late->start))
            {
                late = block;
                pattern = block->patterns[j];
            }
    }
    if (!pattern)
    {
        ADD_FAILURE() << "no pattern has two keys";
        return bytes;
    }
    // The writer refuses such a key: a key of values no other bytes hold is written, and then the changed
    // key over it.
    Studio::Key key = pattern->GetKey(0);
    Studio::Key marker = key;
    marker.leftValue = 1234.5f;
    marker.rightValue = -4321.5f;
    pattern->SetKey(marker);
    IO::MemoryStream written;
    Studio::SyncDataFile::Write(&data, &written);
    std::string file(written.GetData(), written.GetLength());
    const size_t at = file.find(std::string(reinterpret_cast<const char*>(&marker), sizeof marker));
    if (at == std::string::npos)
    {
        ADD_FAILURE() << "the marked key is not in the file";
        return bytes;
    }
    change(key);
    file.replace(at, sizeof key, reinterpret_cast<const char*>(&key), sizeof key);
    return file;
}

// A damaged sync data file ends the run at start as a missing one does: the show would otherwise play 230
// seconds of black picture to the music, without the sync data's blocks. A key the show cannot play is
// damage too: of an unknown mode, the show ended 205 seconds in with a message naming neither file nor
// place; of a value that is no number, it played black to the end.
TEST_F(DemoRunTest, AnArchiveWithoutTheSyncDataOrWithADamagedOneEndsTheRunWithItsMessage)
{
    struct Case
    {
        const char* what;
        std::function<std::string(const std::string&)> alter; // empty: no file
        const char* start;
        const char* reason;
    };
    const char* const damaged = "SyncData::Load(): syncdata.bin is damaged in ";
    const Case cases[] = {
        {"missing", nullptr, "File not found: ", "syncdata.bin"},
        {"cut in half", [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }, damaged,
         ": "},
        {"a late key of an unknown mode",
         [](const std::string& bytes)
         { return WithALateKeyChanged(bytes, [](Studio::Key& key) { key.interpolation = 7; }); },
         damaged, "has an interpolation of 7"},
        {"a late key whose value is no number",
         [](const std::string& bytes)
         {
             return WithALateKeyChanged(bytes, [](Studio::Key& key)
                                        { key.leftValue = std::numeric_limits<float>::quiet_NaN(); });
         },
         damaged, "has a left value of nan"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Demo demo;
        demo.SetGraphicsBackend(factory.Get());
        demo.SetResolution(320, 180);
        PostingArchive* archive = new PostingArchive(&demo, WM_NULL, 0);
        if (c.alter)
        {
            archive->altered = "studio/syncdata.bin";
            archive->alter = c.alter;
        }
        else
            archive->hidden = "studio/syncdata.bin";
        demo.SetFileSystem(archive);
        archive->Release();
        const std::string message = MessageOf([&] { demo.Run(); });
        EXPECT_EQ(0u, message.find(c.start)) << message;
        EXPECT_NE(std::string::npos, message.find(c.reason)) << message;
        EXPECT_NE(std::string::npos, message.find("syncdata.bin")) << message;
        // Refused at start: the show never played.
        EXPECT_EQ(0.0, ResourceProxy::GetGlobal()->GetStudioRoot()->GetTime());
    }
}

// The studio's loop hears a file-size limit as a failed save: Save Project beyond it leaves the project as
// it was, says so in its box and the studio goes on, where the limit's signal would end the program with
// every edit in it. In the loop's own frames, on its thread: the part under the key the "Part" probe keeps
// (0, the sync data is empty) saves at its third frame, under a limit whose signal nothing here ignores,
// then asks the window to close.
TEST_F(DemoRunTest, SaveProjectBeyondAFileSizeLimitIsAFailureTheStudioGoesOnFrom)
{
    // The box says its text on stderr instead of waiting for a click: a test script runs (one that would
    // close any dialog).
    setenv("KORVAN_TEST_UI", "close", 1);
    KorvanTest::ScratchFolder scratch("quelfor_studio_limit");
    const std::string layout = "<studio_root>\n</studio_root>\n", sync(20, '\0');
    KorvanTest::WriteFile(scratch.File("gui_layout.xml"), layout);
    KorvanTest::WriteFile(scratch.File("syncdata.bin"), sync);
    Managed<IO::FileSystem> archive(Loaders::ZipFileSystem::Create(QUELFOR_BUILT_ARCHIVE));
    Managed<IO::FileSystem> studio(IO::NativeFileSystem::Create(String(scratch.Root().c_str())));
    Managed<IO::FileSystem> files(new ArchiveWithStudioFolder(archive.Get(), studio.Get()));

    class SavingPart : public Part
    {
    public:
        explicit SavingPart(Demo* demo) : demo(demo) {}
        void Render(State*) override
        {
            if (++frames == 3)
            {
                KorvanTest::FileSizeLimit limit(16, false);
                made = limit.Made();
                Input::MouseEvent left = {};
                left.kind = Input::MouseEventUp;
                left.buttons = 1;
                Studio::Root* root = ResourceProxy::GetGlobal()->GetStudioRoot();
                root->OnClick(root->GetMenuEntry(Studio::Root::EntrySaveProject), left);
            }
            else if (frames == 4)
                WindowProc(demo->GetWindow()->GetHandle(), WM_CLOSE, 0, 0);
        }

        Demo* demo;
        int frames = 0;
        bool made = false;
    };
    std::string message;
    int frames = 0;
    bool made = false;
    {
        Demo demo;
        demo.SetGraphicsBackend(factory.Get());
        demo.SetResolution(320, 180);
        demo.SetFileSystem(files.Get());
        demo.*StudioModeFlag() = true;
        SavingPart* part = new SavingPart(&demo);
        demo.AddPart(0, part);
        message = MessageOf([&] { demo.Run(); });
        frames = part->frames;
        made = part->made;
    }
    if (!made)
        GTEST_SKIP() << "no file-size limit could be set here";
    EXPECT_EQ("(no exception)", message);
    EXPECT_EQ(4, frames) << "the studio went on after the save";
    EXPECT_EQ(layout, KorvanTest::ReadFile(scratch.File("gui_layout.xml")));
    EXPECT_EQ(sync, KorvanTest::ReadFile(scratch.File("syncdata.bin")));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path))
        names.insert(entry.path().filename().string());
    EXPECT_EQ((std::set<std::string>{"gui_layout.xml", "syncdata.bin"}), names) << "nothing left beside them";
}

TEST_F(DemoRunTest, AProgramThatDoesNotCompileEndsTheRunWithItsMessage)
{
    for (const char* broken : {"progressbar.cg", "fbprog.cg"})
    {
        SCOPED_TRACE(broken);
        const Bytes kept = files->files[broken];
        files->files[broken] = Text("float4 psMain( : COLOR {");
        std::string message;
        {
            Demo demo;
            Configure(demo);
            message = MessageOf([&] { demo.Run(); });
        }
        EXPECT_NE("(no exception)", message);
        EXPECT_NE(std::string::npos, message.find(broken)) << message;
        files->files[broken] = kept;
    }
}

} // namespace
