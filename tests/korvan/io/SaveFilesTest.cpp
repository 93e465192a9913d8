// Files saved together on the native file system, tried as a hostile user would: each is written beside
// its name under a name of its own and moved into place only when all are whole, so that whatever the
// system refuses leaves the old files byte for byte and nothing beside them; nothing planted at a name the
// save uses is followed, reused or removed; what the user set on a file (a link, its permissions) stays.
// Cases that mount (a small file system, a binding over a name) need root, as CI runs them; elsewhere the
// test says it skipped them.
#include "korvan/core/Managed.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan/io/SaveNativeFiles.h"
#include "tests/DeviceNode.h"
#include "tests/FolderContents.h"
#include "tests/OtherUser.h"
#include "tests/korvan/io/RefusingDisks.h"
#include "tests/korvan/io/TestStreams.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace Korvan;
using namespace Korvan::IO;
using KorvanTest::HeldFolder;
using KorvanTest::MessageOf;
using KorvanTest::NamesIn;
using KorvanTest::NoException;
using KorvanTest::ReadAll;
using KorvanTest::SameBytes;
using KorvanTest::ScratchFolder;
using KorvanTest::WriteAll;
namespace fs = std::filesystem;

namespace
{

// The permission bits of what stands at the path (not followed).
unsigned Mode(const fs::path& at)
{
    struct stat status;
    return lstat(at.c_str(), &status) == 0 ? (unsigned)(status.st_mode & 07777) : 0u;
}

// A native folder that cannot save better than in place, as a file system of someone else's may be.
class InPlace : public FileSystem
{
public:
    explicit InPlace(FileSystem* files) : files(files) { files->AddRef(); }
    Stream* OpenFile(String path, FileMode mode) override { return files->OpenFile(path, mode); }
    void GetFiles(String directory, Array<FileInfo*>* entries) override
    {
        files->GetFiles(directory, entries);
    }

private:
    Managed<FileSystem> files;
};

const std::string Small(100, 's'), Large(5000, 'l');
const FileContents Pair[] = {{"a.xml", Small.data(), (int)Small.size()},
                             {"b.bin", Large.data(), (int)Large.size()}};

} // namespace

TEST(SaveFilesTest, WholeFilesReplaceTheOldOnesWithTheirPermissionsOrAreWrittenInPlaceWhereNothingBetterCan)
{
    ScratchFolder scratch;
    const std::string first = "first", second(70000, '2');
    const FileContents files[] = {{"a.xml", first.data(), (int)first.size()},
                                  {"b.bin", second.data(), (int)second.size()},
                                  {"empty", "", 0}};
    Managed<FileSystem> native(NativeFileSystem::Create(scratch.Root().c_str()));
    Managed<FileSystem> inPlace(new InPlace(native.Get()));
    for (FileSystem* folder : {native.Get(), inPlace.Get()})
    {
        scratch.Write("a.xml", "old a");
        scratch.Write("empty", "old");
        fs::permissions(scratch.path / "a.xml", fs::perms(0600));
        fs::permissions(scratch.path / "empty", fs::perms(0640));
        EXPECT_EQ(MessageOf([&] { folder->SaveFiles(files, 3); }), NoException);
        EXPECT_EQ(scratch.Read("a.xml"), first);
        EXPECT_TRUE(SameBytes(scratch.Read("b.bin"), second));
        EXPECT_EQ(scratch.Read("empty"), "");
        EXPECT_EQ(Mode(scratch.path / "a.xml"), 0600u) << "a private file stays private";
        EXPECT_EQ(Mode(scratch.path / "empty"), 0640u);
        EXPECT_EQ(NamesIn(scratch.path), (std::set<std::string>{"a.xml", "b.bin", "empty"}));
        fs::remove(scratch.path / "b.bin");
    }
    // A path that leaves the root is refused before anything is written.
    const FileContents outside[] = {{"a.xml", "new", 3}, {"../a.xml", first.data(), (int)first.size()}};
    EXPECT_EQ(MessageOf([&] { native->SaveFiles(outside, 2); }),
              "Path leaves the file system's root: ../a.xml");
    EXPECT_EQ(scratch.Read("a.xml"), first);
}

// Whatever stands at a name the save makes (the new file beside, the old one aside) belongs to someone
// else: a link there is not followed, a file there is neither written nor removed, whether the save
// succeeds or fails.
TEST(SaveFilesTest, NothingPlantedAtTheNamesBesideIsFollowedReusedOrRemoved)
{
    ScratchFolder scratch;
    const fs::path project = scratch.path / "project";
    scratch.Write("elsewhere/victim", "the victim's bytes");
    scratch.Write("project/a.xml", "old a");
    scratch.Write("project/b.bin", "old b");
    scratch.Write("project/b.bin.part", "another save's");
    fs::create_symlink(scratch.path / "elsewhere/victim", project / "a.xml.part");
    fs::create_symlink(scratch.path / "elsewhere/victim", project / "b.bin.part1");
    fs::create_symlink(scratch.path / "elsewhere/victim", project / "a.xml.old");
    fs::create_directories(project / "b.bin.part2");
    const std::set<std::string> planted = {"a.xml.part", "a.xml.old", "b.bin.part", "b.bin.part1",
                                           "b.bin.part2"};
    auto expectPlantedAlone = [&]
    {
        EXPECT_EQ(scratch.Read("elsewhere/victim"), "the victim's bytes");
        EXPECT_EQ(scratch.Read("project/b.bin.part"), "another save's");
        for (const char* link : {"a.xml.part", "b.bin.part1", "a.xml.old"})
        {
            EXPECT_TRUE(fs::is_symlink(project / link)) << link;
            EXPECT_EQ(fs::read_symlink(project / link), scratch.path / "elsewhere/victim") << link;
        }
        EXPECT_TRUE(fs::is_directory(project / "b.bin.part2"));
    };
    Managed<FileSystem> native(NativeFileSystem::Create((scratch.Root() + "project").c_str()));

    {
        KorvanTest::FileSizeLimit limit(1000);
        if (!limit.Made())
            GTEST_SKIP() << "no file-size limit could be set here";
        EXPECT_EQ(MessageOf([&] { native->SaveFiles(Pair, 2); }),
                  "Could not save " + scratch.Root() + "project/b.bin: File too large");
    }
    expectPlantedAlone();
    EXPECT_EQ(scratch.Read("project/a.xml"), "old a");
    EXPECT_EQ(scratch.Read("project/b.bin"), "old b");
    std::set<std::string> expected = planted;
    expected.insert({"a.xml", "b.bin"});
    EXPECT_EQ(NamesIn(project), expected);

    EXPECT_EQ(MessageOf([&] { native->SaveFiles(Pair, 2); }), NoException);
    expectPlantedAlone();
    EXPECT_EQ(scratch.Read("project/a.xml"), Small);
    EXPECT_TRUE(SameBytes(scratch.Read("project/b.bin"), Large));
    EXPECT_FALSE(fs::is_symlink(project / "a.xml"));
    EXPECT_EQ(NamesIn(project), expected);
}

// A project file that is a link stays a link and the file it leads to, in another folder, gets the bytes
// with its permissions kept; a link at the folder is the way to it, as any path. The other folder is a
// file system of its own where one can be mounted: the new file is made beside the file it replaces.
TEST(SaveFilesTest, ALinkStaysALinkAndTheFileItLeadsToIsReplaced)
{
    ScratchFolder scratch;
    KorvanTest::SmallFileSystem other(scratch.path / "kept");
    scratch.Write("real/a.xml", "old a");
    scratch.Write("kept/b.bin", "old b");
    fs::permissions(scratch.path / "kept/b.bin", fs::perms(0640));
    fs::create_symlink(scratch.path / "real", scratch.path / "project");
    fs::create_symlink("../kept/b.bin", scratch.path / "real/b.bin");
    Managed<FileSystem> native(NativeFileSystem::Create((scratch.Root() + "project").c_str()));
    EXPECT_EQ(MessageOf([&] { native->SaveFiles(Pair, 2); }), NoException);
    EXPECT_TRUE(fs::is_symlink(scratch.path / "project"));
    EXPECT_TRUE(fs::is_symlink(scratch.path / "real/b.bin"));
    EXPECT_EQ(fs::read_symlink(scratch.path / "real/b.bin"), "../kept/b.bin");
    EXPECT_EQ(scratch.Read("real/a.xml"), Small);
    EXPECT_TRUE(SameBytes(scratch.Read("kept/b.bin"), Large));
    EXPECT_EQ(Mode(scratch.path / "kept/b.bin"), 0640u);
    EXPECT_EQ(NamesIn(scratch.path / "real"), (std::set<std::string>{"a.xml", "b.bin"}));
    EXPECT_EQ(NamesIn(scratch.path / "kept"), (std::set<std::string>{"b.bin"}));
    if (!other.Mounted())
        GTEST_SKIP() << "the link into a file system of its own not made here (mounting needs root)";
}

// Whatever the system refuses, at whichever step and for either file, the save says which file and the
// system's reason and leaves the old pair byte for byte, with its permissions, and nothing beside it.
TEST(SaveFilesTest, AFailureAnywhereLeavesTheOldPairByteForByteAndNothingBeside)
{
    struct Case
    {
        const char* what;
        // Readies the project folder, which holds the old pair; answers the message's file and reason, or
        // an empty reason where the machine cannot make the case. What it makes lives in held.
        std::function<std::pair<std::string, std::string>(const fs::path&,
                                                          std::vector<std::shared_ptr<void>>&)>
            prepare;
    };
    using Held = std::vector<std::shared_ptr<void>>;
    using Answer = std::pair<std::string, std::string>;
    // A small file system on the project folder, with the old pair on it.
    auto smallProject = [](const fs::path& at, Held& held, const std::string& options)
    {
        std::map<std::string, std::string> old;
        for (const char* name : {"a.xml", "b.bin"})
            old[name] = ReadAll((at / name).string());
        auto small = std::make_shared<KorvanTest::SmallFileSystem>(at, options);
        held.push_back(small);
        if (!small->Mounted())
            return small;
        for (const auto& file : old)
        {
            WriteAll((at / file.first).string(), file.second);
            fs::permissions(at / file.first, fs::perms(file.first == "a.xml" ? 0640 : 0600));
        }
        return small;
    };
    const Case cases[] = {
        {"a folder at the second file's name",
         [](const fs::path& at, Held&)
         {
             fs::remove(at / "b.bin");
             fs::create_directories(at / "b.bin");
             return Answer("b.bin", "Is a directory");
         }},
        {"a file-size limit that the second file is beyond",
         [](const fs::path&, Held& held)
         {
             auto limit = std::make_shared<KorvanTest::FileSizeLimit>(1000);
             held.push_back(limit);
             return Answer("b.bin", limit->Made() ? "File too large" : "");
         }},
        {"a second file that may not be written",
         [](const fs::path& at, Held& held)
         {
             auto unwritable = std::make_shared<KorvanTest::Unwritable>(at / "b.bin");
             held.push_back(unwritable);
             return Answer("b.bin", unwritable->Reason());
         }},
        {"a folder that may not be written",
         [](const fs::path& at, Held& held)
         {
             auto unwritable = std::make_shared<KorvanTest::Unwritable>(at);
             held.push_back(unwritable);
             // A user may write the old file, not beside it, which is said of the folder; root may write
             // neither.
             if (geteuid() != 0)
                 return Answer("a.xml", "no file may be made in its folder " + at.string() + ": " +
                                            unwritable->Reason());
             return Answer("a.xml", unwritable->Reason());
         }},
        {"a read-only file system",
         [&](const fs::path& at, Held& held)
         {
             auto small = smallProject(at, held, "size=64k");
             return Answer("a.xml", small->MakeReadOnly() ? "Read-only file system" : "");
         }},
        {"a file system with room for the first file alone",
         [&](const fs::path& at, Held& held)
         {
             auto small = smallProject(at, held, "size=64k");
             if (!small->Mounted())
                 return Answer("b.bin", "");
             WriteAll((at / "spare").string(), "one page");
             small->Fill();
             fs::remove(at / "spare");
             return Answer("b.bin", "No space left on device");
         }},
        {"a file system with no inode left for the second file",
         [&](const fs::path& at, Held& held)
         {
             // Its folder, the old pair and the first file beside.
             auto small = smallProject(at, held, "size=64k,nr_inodes=4");
             return Answer("b.bin", small->Mounted() ? "No space left on device" : "");
         }},
        {"a second file's name that the folder may not replace, so that its move fails after the first",
         [](const fs::path& at, Held& held)
         {
             // The old second file bound over its own name from beside the folder.
             const fs::path source = at.parent_path() / "b.bin.bound";
             fs::copy_file(at / "b.bin", source, fs::copy_options::overwrite_existing);
             fs::permissions(source, fs::perms(0600));
             auto binding = std::make_shared<KorvanTest::BindMount>(source, at / "b.bin");
             held.push_back(binding);
             return Answer("b.bin", binding->Mounted() ? "Device or resource busy" : "");
         }},
    };
    std::string skipped;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        const fs::path at = scratch.path / "project";
        scratch.Write("project/a.xml", "old a");
        scratch.Write("project/b.bin", "old b");
        fs::permissions(at / "a.xml", fs::perms(0640));
        fs::permissions(at / "b.bin", fs::perms(0600));
        Managed<FileSystem> native(NativeFileSystem::Create((scratch.Root() + "project").c_str()));
        std::string message;
        std::set<std::string> before;
        Answer answer;
        {
            Held held;
            answer = c.prepare(at, held);
            if (answer.second.empty())
            {
                skipped += std::string(skipped.empty() ? "" : "; ") + c.what;
                continue;
            }
            before = NamesIn(at);
            const unsigned modes[] = {Mode(at / "a.xml"), Mode(at / "b.bin")};
            message = MessageOf([&] { native->SaveFiles(Pair, 2); });
            EXPECT_EQ(NamesIn(at), before) << "nothing left beside the files";
            if (fs::is_regular_file(at / "b.bin"))
            {
                EXPECT_EQ(ReadAll((at / "b.bin").string()), "old b");
            }
            EXPECT_EQ(ReadAll((at / "a.xml").string()), "old a");
            EXPECT_EQ(Mode(at / "a.xml"), modes[0]);
            EXPECT_EQ(Mode(at / "b.bin"), modes[1]);
        }
        EXPECT_EQ(message,
                  "Could not save " + scratch.Root() + "project/" + answer.first + ": " + answer.second);
    }
    if (!skipped.empty())
        GTEST_SKIP() << "not made on this machine (mounting needs root): " << skipped;
}

// What is no plain file cannot be replaced: it is written in place, a device that takes nothing says so,
// and a pipe without a reader is refused at once, where the save would wait for one for ever. Nothing
// comes beside them. The devices are made in the test's own folder, never the machine's.
TEST(SaveFilesTest, DevicesAndPipesAreWrittenInPlaceAndAPipeWithoutAReaderIsRefused)
{
    ScratchFolder scratch;
    const std::string bytes(10000, 'd');
    const std::string pipe = scratch.Root() + "pipe";
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    const FileContents toPipe = {pipe.c_str(), bytes.data(), (int)bytes.size()};
    EXPECT_EQ(KorvanTest::OtherUser::InChildProcess(
                  [] { return true; }, [&] { return MessageOf([&] { SaveNativeFiles(&toPipe, 1); }); }),
              "Could not save " + pipe + ": No such device or address");

    // With a reader, the bytes go through the pipe.
    std::string received;
    std::thread reader(
        [&]
        {
            std::ifstream in(pipe, std::ios::binary);
            received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        });
    // The reader is there once a writer's open gets through; until then the save is refused as above.
    std::string message;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((message = MessageOf([&] { SaveNativeFiles(&toPipe, 1); })) != KorvanTest::NoException &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    reader.join();
    EXPECT_EQ(message, KorvanTest::NoException);
    EXPECT_TRUE(SameBytes(received, bytes));

    // Opened by the test first, so that whatever the save then says of the nodes is its own doing.
    const std::string null = scratch.Root() + "null", full = scratch.Root() + "full";
    std::string refusal = KorvanTest::MakeDeviceNode(null, KorvanTest::Device::Null);
    if (refusal.empty())
        refusal = KorvanTest::MakeDeviceNode(full, KorvanTest::Device::Full);
    if (!refusal.empty())
        GTEST_SKIP() << refusal;
    const FileContents toNull = {null.c_str(), bytes.data(), (int)bytes.size()};
    const FileContents toFull = {full.c_str(), bytes.data(), (int)bytes.size()};
    EXPECT_EQ(MessageOf([&] { SaveNativeFiles(&toNull, 1); }), KorvanTest::NoException);
    EXPECT_EQ(MessageOf([&] { SaveNativeFiles(&toFull, 1); }),
              "Could not save " + full + ": No space left on device");
    EXPECT_EQ(NamesIn(scratch.path), (std::set<std::string>{"full", "null", "pipe"}));
    struct stat status;
    ASSERT_EQ(0, lstat(full.c_str(), &status));
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    ASSERT_EQ(0, lstat(null.c_str(), &status));
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

// A link that leads nowhere is told before anything is written: the first file stays as it was.
TEST(SaveFilesTest, ALinkThatLeadsNowhereIsRefusedBeforeAnythingIsWritten)
{
    ScratchFolder scratch;
    scratch.Write("a.xml", "old a");
    fs::create_symlink(scratch.path / "gone/b.bin", scratch.path / "b.bin");
    Managed<FileSystem> native(NativeFileSystem::Create(scratch.Root().c_str()));
    EXPECT_EQ(MessageOf([&] { native->SaveFiles(Pair, 2); }),
              "Could not save " + scratch.Root() + "b.bin: it is a link to a file that is not there");
    EXPECT_EQ(scratch.Read("a.xml"), "old a");
    EXPECT_TRUE(fs::is_symlink(scratch.path / "b.bin"));
    EXPECT_EQ(NamesIn(scratch.path), (std::set<std::string>{"a.xml", "b.bin"}));
}

// Saves cut off leave files beside the names (a kill, the power gone), and other programs leave theirs:
// however many there are, they are never in the way of the next save, which leaves them alone.
TEST(SaveFilesTest, LeftoversBesideTheFilesAreNeverInTheWay)
{
    ScratchFolder scratch;
    scratch.Write("project/a.xml", "old a");
    scratch.Write("project/b.bin", "old b");
    std::set<std::string> expected = {"a.xml", "b.bin"};
    for (const char* name : {"a.xml", "b.bin"})
        for (const char* kind : {".part", ".old"})
            for (int i = 0; i < 100; ++i)
            {
                const std::string leftover = name + std::string(kind) + (i ? std::to_string(i) : "");
                scratch.Write("project/" + leftover, "left over");
                expected.insert(leftover);
            }
    Managed<FileSystem> native(NativeFileSystem::Create((scratch.Root() + "project").c_str()));
    EXPECT_EQ(MessageOf([&] { native->SaveFiles(Pair, 2); }), NoException);
    EXPECT_EQ(scratch.Read("project/a.xml"), Small);
    EXPECT_TRUE(SameBytes(scratch.Read("project/b.bin"), Large));
    EXPECT_EQ(NamesIn(scratch.path / "project"), expected);
    EXPECT_EQ(scratch.Read("project/b.bin.old99"), "left over");
}

namespace
{
// Whether /proc/locks shows a lock on the folder.
bool Locked(const struct stat& folder)
{
    // Each line names what is locked as MAJOR:MINOR:INODE, the device's numbers in hexadecimal.
    char mark[64];
    std::snprintf(mark, sizeof mark, " %02x:%02x:%llu ", major(folder.st_dev), minor(folder.st_dev),
                  (unsigned long long)folder.st_ino);
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line))
        if ((line + " ").find(mark) != std::string::npos)
            return true;
    return false;
}

// Two saves started at once on threads of their own, given which one they are (0 or 1): what each said,
// once both have ended.
class SavesAtOnce
{
public:
    explicit SavesAtOnce(const std::function<void(int)>& save)
    {
        std::atomic<int> ready{0};
        auto run = [&](int which)
        {
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            said[which] = MessageOf([&] { save(which); });
        };
        std::thread one(run, 0), other(run, 1);
        one.join();
        other.join();
    }
    const std::string& operator[](int which) const { return said[which]; }

private:
    std::string said[2];
};

// A save on a thread of its own, which tells when it pauses between tries of a lock another save holds
// (its thread asleep in the system) and when it has ended.
class SaveOnThread
{
public:
    explicit SaveOnThread(std::function<void()> save)
        : thread(
              [this, save]
              {
                  task = (pid_t)syscall(SYS_gettid);
                  std::string got = MessageOf(save);
                  std::lock_guard<std::mutex> hold(lock);
                  message = got;
                  done = true;
              })
    {
    }
    ~SaveOnThread()
    {
        if (thread.joinable())
            thread.join();
    }

    // Waits until the save pauses between two tries, or has ended: true for the first.
    bool WaitUntilItPauses()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline)
        {
            {
                std::lock_guard<std::mutex> hold(lock);
                if (done)
                    return false;
            }
            const pid_t seen = task;
            if (seen != 0)
            {
                std::ifstream call("/proc/self/task/" + std::to_string(seen) + "/syscall");
                long number = -1;
                if (call >> number && (number == SYS_nanosleep || number == SYS_clock_nanosleep))
                    return true;
            }
            std::this_thread::yield();
        }
        return false;
    }
    // The save's message once it has ended.
    std::string Message()
    {
        thread.join();
        return message;
    }

private:
    std::atomic<pid_t> task{0};
    std::mutex lock;
    bool done = false;
    std::string message;
    std::thread thread;
};

} // namespace

// Two saves of one folder at once (two studios on one project, data tools in one build folder), or a save
// of a folder that another program locked (anyone who may read a folder may lock it): the save tries the
// folder's lock, before it looks at any file, for a few seconds. Let go meanwhile, it saves whole; held
// for longer (a first save stuck on a paused disk), it says so and changes nothing, where waiting would
// freeze the studio for ever. A folder that a link leads into is the same.
TEST(SaveFilesTest, ASecondSaveTriesTheFolderForAFewSecondsThenSaysItIsLocked)
{
    ScratchFolder scratch;
    scratch.Write("project/a.xml", "old a");
    scratch.Write("project/b.bin", "old b");
    const fs::path project = scratch.path / "project";
    Managed<FileSystem> native(NativeFileSystem::Create((scratch.Root() + "project").c_str()));
    {
        HeldFolder first(project);
        SaveOnThread second([&] { native->SaveFiles(Pair, 2); });
        if (!second.WaitUntilItPauses())
        {
            // Let go first: a save that waits in the lock for ever ends only then.
            first.Release();
            FAIL() << "the save did not pause between tries of the lock: " << second.Message();
        }
        EXPECT_EQ(scratch.Read("project/a.xml"), "old a");
        EXPECT_EQ(NamesIn(project), (std::set<std::string>{"a.xml", "b.bin"}));
        first.Release();
        EXPECT_EQ(second.Message(), KorvanTest::NoException);
    }
    EXPECT_EQ(scratch.Read("project/a.xml"), Small);
    EXPECT_EQ(scratch.Read("project/b.bin"), Large);
    EXPECT_EQ(NamesIn(project), (std::set<std::string>{"a.xml", "b.bin"}));

    const std::string locked = " is locked by another save or another program; nothing was written";
    scratch.Write("project/a.xml", "old a");
    {
        HeldFolder stuck(project);
        EXPECT_EQ(MessageOf([&] { native->SaveFiles(Pair, 2); }), "Could not save " + scratch.Root() +
                                                                      "project/a.xml: its folder " +
                                                                      scratch.Root() + "project" + locked);
        const FileContents alone = {(scratch.Root() + "project/b.bin").c_str(), "x", 1};
        EXPECT_EQ(MessageOf([&] { SaveNativeFiles(&alone, 1); }), "Could not save " + scratch.Root() +
                                                                      "project/b.bin: its folder " +
                                                                      scratch.Root() + "project" + locked);
    }
    EXPECT_EQ(scratch.Read("project/a.xml"), "old a");
    EXPECT_EQ(scratch.Read("project/b.bin"), Large);
    EXPECT_EQ(NamesIn(project), (std::set<std::string>{"a.xml", "b.bin"}));

    // A file that leads into a folder another save holds.
    scratch.Write("kept/b.bin", "old b");
    fs::remove(project / "b.bin");
    fs::create_symlink("../kept/b.bin", project / "b.bin");
    {
        HeldFolder other(scratch.path / "kept");
        EXPECT_EQ(MessageOf([&] { native->SaveFiles(Pair, 2); }),
                  "Could not save " + scratch.Root() + "project/b.bin: its folder " +
                      fs::canonical(scratch.path / "kept").string() + locked);
    }
    EXPECT_EQ(scratch.Read("project/a.xml"), "old a");
    EXPECT_EQ(scratch.Read("kept/b.bin"), "old b");
    EXPECT_EQ(NamesIn(project), (std::set<std::string>{"a.xml", "b.bin"}));
    EXPECT_EQ(NamesIn(scratch.path / "kept"), (std::set<std::string>{"b.bin"}));
}

// Two projects that share a file by two names of one file (a hard link), saved at once: the file is written
// in place by each, and its own lock lets them take turns, so that it ends up whole, the bytes of one save
// or the other; a file locked for longer (by a save stuck, or another program) is told, and stays.
TEST(SaveFilesTest, SavesOfOneFileByTwoNamesTakeTurnsOrTheSecondIsTold)
{
    ScratchFolder scratch;
    scratch.Write("x/f", "old f");
    fs::create_directories(scratch.path / "y");
    fs::create_hard_link(scratch.path / "x/f", scratch.path / "y/f");
    const std::string x = (scratch.path / "x/f").string(), y = (scratch.path / "y/f").string();
    const std::string shorter = "short", longer(1000, 'L');
    const FileContents one = {x.c_str(), shorter.data(), (int)shorter.size()},
                       other = {y.c_str(), longer.data(), (int)longer.size()};
    for (int round = 0; round < 20; ++round)
    {
        const SavesAtOnce messages([&](int which) { SaveNativeFiles(which ? &other : &one, 1); });
        EXPECT_EQ(messages[0], NoException) << "round " << round;
        EXPECT_EQ(messages[1], NoException) << "round " << round;
        const std::string now = scratch.Read("x/f");
        EXPECT_TRUE(now == shorter || now == longer) << "round " << round << ": " << now.size() << " bytes";
        EXPECT_TRUE(fs::equivalent(scratch.path / "x/f", scratch.path / "y/f"));
    }

    // Held by another all the while: told, and the file as it was.
    scratch.Write("x/f", "old f");
    {
        const int held = open(x.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(0, flock(held, LOCK_EX));
        EXPECT_EQ(MessageOf([&] { SaveNativeFiles(&other, 1); }),
                  "Could not save " + y +
                      ": it is locked by another save or another program; nothing was written");
        close(held);
    }
    EXPECT_EQ(scratch.Read("y/f"), "old f");
    EXPECT_EQ(NamesIn(scratch.path / "x"), std::set<std::string>{"f"});
    EXPECT_EQ(NamesIn(scratch.path / "y"), std::set<std::string>{"f"});
}

// Two saves whose files lead into each other's folders (a.xml in one a link to a file of the other, and
// the other way round), at once, many times over: both lock both folders in one order, and every one saves.
TEST(SaveFilesTest, SavesWhoseLinksLeadIntoEachOthersFoldersLockThemInOneOrder)
{
    ScratchFolder scratch;
    scratch.Write("one/own.xml", "old one");
    scratch.Write("two/own.xml", "old two");
    fs::create_symlink("../two/own.xml", scratch.path / "one/a.xml");
    fs::create_symlink("../one/own.xml", scratch.path / "two/a.xml");
    const std::string first = (scratch.path / "one/a.xml").string(),
                      second = (scratch.path / "two/a.xml").string();
    const FileContents files[] = {{first.c_str(), Small.data(), (int)Small.size()},
                                  {second.c_str(), Large.data(), (int)Large.size()}};
    for (int round = 0; round < 20; ++round)
    {
        const SavesAtOnce messages([&](int which) { SaveNativeFiles(&files[which], 1); });
        EXPECT_EQ(messages[0], NoException) << "round " << round;
        EXPECT_EQ(messages[1], NoException) << "round " << round;
    }
    EXPECT_EQ(scratch.Read("two/own.xml"), Small);
    EXPECT_EQ(scratch.Read("one/own.xml"), Large);
    EXPECT_TRUE(fs::is_symlink(scratch.path / "one/a.xml"));
    EXPECT_EQ(NamesIn(scratch.path / "one"), (std::set<std::string>{"a.xml", "own.xml"}));
    EXPECT_EQ(NamesIn(scratch.path / "two"), (std::set<std::string>{"a.xml", "own.xml"}));
}

// Saves of files of two folders, named in either order, lock the folders in one order: a save that holds
// one of them never tries for the other while another save holds that one and tries for the first, which
// would fail both.
TEST(SaveFilesTest, SavesOfTwoFoldersLockThemInOneOrderWhicheverOrderTheFilesComeIn)
{
    ScratchFolder scratch;
    scratch.Write("one/a.xml", "old a");
    scratch.Write("two/b.bin", "old b");
    struct stat one, two;
    ASSERT_EQ(0, stat((scratch.path / "one").c_str(), &one));
    ASSERT_EQ(0, stat((scratch.path / "two").c_str(), &two));
    // The folder locked first, and the one after it.
    const bool oneFirst = one.st_ino < two.st_ino;
    const fs::path first = scratch.path / (oneFirst ? "one" : "two"),
                   last = scratch.path / (oneFirst ? "two" : "one");
    const struct stat& firstFolder = oneFirst ? one : two;
    const std::string a = scratch.Root() + "one/a.xml", b = scratch.Root() + "two/b.bin";
    const FileContents forwards[] = {{a.c_str(), Small.data(), (int)Small.size()},
                                     {b.c_str(), Large.data(), (int)Large.size()}};
    const FileContents backwards[] = {forwards[1], forwards[0]};

    // Held at the folder that comes last, the save holds the first while it tries, whichever file named
    // it first.
    for (const FileContents* files : {forwards, backwards})
    {
        HeldFolder held(last);
        SaveOnThread save([&] { SaveNativeFiles(files, 2); });
        ASSERT_TRUE(save.WaitUntilItPauses()) << "the save did not try again: " << save.Message();
        EXPECT_TRUE(Locked(firstFolder)) << "the save tries the last folder without holding the first";
        held.Release();
        EXPECT_EQ(save.Message(), KorvanTest::NoException);
    }

    // Two saves at once, many times over, the files named in opposite orders: every one saves.
    for (int round = 0; round < 20; ++round)
    {
        const SavesAtOnce messages([&](int which) { SaveNativeFiles(which ? backwards : forwards, 2); });
        EXPECT_EQ(messages[0], KorvanTest::NoException) << "round " << round;
        EXPECT_EQ(messages[1], KorvanTest::NoException) << "round " << round;
    }
    EXPECT_EQ(scratch.Read("one/a.xml"), Small);
    EXPECT_EQ(scratch.Read("two/b.bin"), Large);
    EXPECT_EQ(NamesIn(scratch.path / "one"), (std::set<std::string>{"a.xml"}));
    EXPECT_EQ(NamesIn(scratch.path / "two"), (std::set<std::string>{"b.bin"}));
}

// A path the folder of which is a plain file, or a missing folder: the system's reason, and nothing made.
TEST(SaveFilesTest, APathThatCannotLeadToAFileSaysWhy)
{
    ScratchFolder scratch;
    scratch.Write("plain", "a file");
    const std::string through = scratch.Root() + "plain/a.xml", missing = scratch.Root() + "missing/a.xml";
    const FileContents files[] = {{through.c_str(), "x", 1}, {missing.c_str(), "x", 1}};
    EXPECT_EQ(MessageOf([&] { SaveNativeFiles(&files[0], 1); }),
              "Could not save " + through + ": Not a directory");
    EXPECT_EQ(MessageOf([&] { SaveNativeFiles(&files[1], 1); }),
              "Could not save " + missing + ": No such file or directory");
    EXPECT_EQ(NamesIn(scratch.path), (std::set<std::string>{"plain"}));
}
