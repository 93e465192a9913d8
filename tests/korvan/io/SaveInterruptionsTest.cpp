// A save that something stops once it writes: a pipe whose reader leaves, a write the system takes no byte
// of, a folder that cannot be made durable after a move, a process killed between two steps. What stands
// afterwards is what the message says, the process that saved lives on, and the next save finds nothing
// in its way. Faults no disk shows on demand are made by tests/SystemCallFaults.h.
#include "korvan/core/Managed.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan/io/SaveNativeFiles.h"
#include "tests/FolderContents.h"
#include "tests/OtherUser.h"
#include "tests/SystemCallFaults.h"
#include "tests/korvan/io/CopyOnWriteDisk.h"
#include "tests/korvan/io/RefusingDisks.h"
#include "tests/korvan/io/TestStreams.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <set>
#include <string>

using namespace Korvan;
using namespace Korvan::IO;
using KorvanTest::CallsOn;
using KorvanTest::Fault;
using KorvanTest::MessageOf;
using KorvanTest::NamesIn;
using KorvanTest::OtherUser;
using KorvanTest::PathsLike;
using KorvanTest::ScratchFolder;
using KorvanTest::SystemCall;
namespace fs = std::filesystem;

namespace
{

const std::string Small(100, 's'), Large(70000, 'l');
const FileContents Pair[] = {{"a.xml", Small.data(), (int)Small.size()},
                             {"b.bin", Large.data(), (int)Large.size()}};

std::string SavePair(const fs::path& folder)
{
    Managed<FileSystem> native(NativeFileSystem::Create(folder.string().c_str()));
    return MessageOf([&] { native->SaveFiles(Pair, 2); });
}

// Runs the piece in a child process whose SIGPIPE does what it does in a program that never asked for
// anything else: end the process.
std::string WithTheSignalsDefault(const std::function<std::string()>& piece)
{
    return OtherUser::InChildProcess(
        []
        {
            std::signal(SIGPIPE, SIG_DFL);
            return true;
        },
        piece);
}

// Whether a child process that runs the piece is killed, as a save cut off by its user or the system.
bool KilledWhile(const std::function<void()>& piece)
{
    const pid_t child = fork();
    if (child == 0)
    {
        alarm(60);
        try
        {
            piece();
        }
        catch (...)
        {
        }
        _exit(0);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGKILL;
}

std::set<std::string> BesideNamesIn(const fs::path& folder, const std::string& name, const char* kind)
{
    std::set<std::string> found;
    for (const std::string& entry : NamesIn(folder))
        if (entry.rfind(name + "." + kind + "-", 0) == 0)
            found.insert(entry);
    return found;
}

} // namespace

// A program that reads the sync data from a pipe and quits after a byte: the save of the pair fails with
// the reason, the process that saved lives (the studio keeps its unsaved edits), and the first file is as
// it was with nothing beside it.
TEST(SaveInterruptionsTest, APipeWhoseReaderLeavesFailsTheSaveAndTheProcessLives)
{
    ScratchFolder scratch;
    scratch.Write("project/a.xml", "old a");
    const fs::path project = scratch.path / "project";
    ASSERT_EQ(0, mkfifo((project / "b.bin").c_str(), 0644));
    const std::string bytes(1 << 20, 'p');
    const std::string a = (project / "a.xml").string(), b = (project / "b.bin").string();
    const FileContents pair[] = {{a.c_str(), Small.data(), (int)Small.size()},
                                 {b.c_str(), bytes.data(), (int)bytes.size()}};
    EXPECT_EQ(WithTheSignalsDefault(
                  [&]
                  {
                      KorvanTest::LeavingReader reader(b);
                      if (!reader.Opened())
                          return std::string("no reader");
                      const std::string message = MessageOf([&] { SaveNativeFiles(pair, 2); });
                      // A signal the write raised and left pending would end the process now.
                      sigset_t none;
                      sigemptyset(&none);
                      sigprocmask(SIG_SETMASK, &none, nullptr);
                      return message;
                  }),
              "Could not save " + b + ": Broken pipe");
    EXPECT_EQ(scratch.Read("project/a.xml"), "old a");
    EXPECT_EQ(NamesIn(project), (std::set<std::string>{"a.xml", "b.bin"}));
}

// A file that takes none of the bytes written to it, without a reason, is a failure with one, not a write
// tried for ever with the folder's lock held.
TEST(SaveInterruptionsTest, AWriteThatTakesNoByteFailsTheSave)
{
    ScratchFolder scratch;
    scratch.Write("project/a.xml", "old a");
    scratch.Write("project/b.bin", "old b");
    const fs::path project = scratch.path / "project";
    const std::string answer = OtherUser::InChildProcess(
        [] { return true; },
        [&]
        {
            Fault nothing(SystemCall::Write, PathsLike(project.string() + "/b.bin.part-*"),
                          Fault::TakesNothing, Fault::Always);
            return SavePair(project);
        });
    EXPECT_EQ(answer, "Could not save " + scratch.Root() + "project/b.bin: Input/output error");
    EXPECT_EQ(scratch.Read("project/a.xml"), "old a");
    EXPECT_EQ(scratch.Read("project/b.bin"), "old b");
    EXPECT_EQ(NamesIn(project), (std::set<std::string>{"a.xml", "b.bin"}));
}

// The folder cannot be made durable once a file is moved into place: a file of a pair is put back from the
// old one kept aside; a file saved alone has no old one left, and the message says that the new one
// stands, not that it "could not be taken back", which reads as if the old one were somewhere.
TEST(SaveInterruptionsTest, AFolderThatCannotBeMadeDurableAfterAMoveSaysWhatStands)
{
    ScratchFolder scratch;
    scratch.Write("project/a.xml", "old a");
    scratch.Write("project/b.bin", "old b");
    const fs::path project = scratch.path / "project";
    {
        Fault failing(SystemCall::Fsync, KorvanTest::FoldersLike(project.string()), EIO);
        EXPECT_EQ(SavePair(project),
                  "Could not save " + scratch.Root() + "project/a.xml: Input/output error");
        EXPECT_EQ(failing.Taken(), 1);
    }
    EXPECT_EQ(scratch.Read("project/a.xml"), "old a");
    EXPECT_EQ(scratch.Read("project/b.bin"), "old b");
    EXPECT_EQ(NamesIn(project), (std::set<std::string>{"a.xml", "b.bin"}));

    // Nor made durable after the put back: the old file is back, which the message says with the reason.
    {
        Fault failing(SystemCall::Fsync, KorvanTest::FoldersLike(project.string()), EIO, Fault::Always);
        EXPECT_EQ(SavePair(project), "Could not save " + scratch.Root() +
                                         "project/a.xml: Input/output error; the old " + scratch.Root() +
                                         "project/a.xml is back, but its folder " + scratch.Root() +
                                         "project could not be made durable: Input/output error");
    }
    EXPECT_EQ(scratch.Read("project/a.xml"), "old a");
    EXPECT_EQ(scratch.Read("project/b.bin"), "old b");
    EXPECT_EQ(NamesIn(project), (std::set<std::string>{"a.xml", "b.bin"}));

    const std::string b = (project / "b.bin").string();
    const FileContents alone = {b.c_str(), "new b", 5};
    {
        Fault failing(SystemCall::Fsync, KorvanTest::FoldersLike(project.string()), EIO);
        EXPECT_EQ(MessageOf([&] { SaveNativeFiles(&alone, 1); }), "Could not save " + b +
                                                                      ": Input/output error; the new " + b +
                                                                      " is in place and its old one is gone");
    }
    EXPECT_EQ(scratch.Read("project/b.bin"), "new b");
    EXPECT_EQ(NamesIn(project), (std::set<std::string>{"a.xml", "b.bin"}));
}

// A save killed after it kept the old first file aside under a second name, before it moved anything:
// the files are old, and the second name and the new files beside them hold nothing of anyone's. The next
// save clears them and replaces the file in one step, as a file of one name is.
TEST(SaveInterruptionsTest, ASaveKilledBeforeItsMovesLeavesNothingInTheNextOnesWay)
{
    ScratchFolder scratch;
    scratch.Write("project/a.xml", "old a");
    scratch.Write("project/b.bin", "old b");
    const fs::path project = scratch.path / "project";
    EXPECT_TRUE(KilledWhile(
        [&]
        {
            Fault kill(SystemCall::Rename, PathsLike(project.string() + "/a.xml.part-*"), Fault::EndsProcess);
            SavePair(project);
        }));
    ASSERT_EQ(BesideNamesIn(project, "a.xml", "old").size(), 1u) << "the save was killed elsewhere";
    EXPECT_EQ(KorvanTest::StatusOf(project / "a.xml").st_nlink, 2u);
    EXPECT_EQ(scratch.Read("project/a.xml"), "old a");
    const ino_t old = KorvanTest::StatusOf(project / "a.xml").st_ino;

    EXPECT_EQ(SavePair(project), KorvanTest::NoException);
    EXPECT_EQ(scratch.Read("project/a.xml"), Small);
    EXPECT_EQ(scratch.Read("project/b.bin"), Large);
    EXPECT_NE(KorvanTest::StatusOf(project / "a.xml").st_ino, old)
        << "written in place, as if it had another name";
    EXPECT_EQ(KorvanTest::StatusOf(project / "a.xml").st_nlink, 1u);
    EXPECT_EQ(NamesIn(project), (std::set<std::string>{"a.xml", "b.bin"}));
}

// A member of the project's group saves the author's files, which are written in place, and is killed as
// it writes the second: its whole old copy beside it is the group's to read, as the file was, and stays
// for the user while the next save clears what else the killed one left.
TEST(SaveInterruptionsTest, AMembersSaveKilledWhileItWritesInPlaceLeavesACopyTheGroupMayRead)
{
    if (!OtherUser::Allowed())
        GTEST_SKIP() << "taking another user's ids needs root";
    const uid_t author = 5001, member = 5002;
    const gid_t group = 5000;
    ScratchFolder scratch;
    const fs::path project = scratch.path / "project";
    scratch.Write("project/a.xml", "old a");
    scratch.Write("project/b.bin", "old b");
    for (const char* name : {"a.xml", "b.bin"})
        ASSERT_TRUE(KorvanTest::GiveTo(project / name, author, group, 0664));
    ASSERT_TRUE(KorvanTest::GiveTo(project, author, group, 02775));
    const OtherUser who = {member, member, {group}}, owner = {author, author, {group}};
    EXPECT_EQ(who.Run(
                  [&]
                  {
                      Fault kill(SystemCall::Write, PathsLike((project / "b.bin").string()),
                                 Fault::EndsProcess);
                      return SavePair(project);
                  }),
              "the child process ended without an answer");
    // The first file is written, the second not yet; each has its whole old copy beside it.
    EXPECT_EQ(scratch.Read("project/a.xml"), Small);
    EXPECT_EQ(scratch.Read("project/b.bin"), "old b");
    const std::set<std::string> copies = BesideNamesIn(project, "b.bin", "old"),
                                firstCopies = BesideNamesIn(project, "a.xml", "old");
    ASSERT_EQ(copies.size(), 1u) << "no copy of the old second file";
    ASSERT_EQ(firstCopies.size(), 1u) << "no copy of the old first file";
    const fs::path copy = project / *copies.begin();
    const struct stat status = KorvanTest::StatusOf(copy);
    EXPECT_EQ(status.st_uid, member);
    EXPECT_EQ(status.st_gid, group);
    EXPECT_EQ(status.st_mode & 07777, 0664u);
    EXPECT_EQ(owner.Run([&] { return KorvanTest::ReadAll(copy); }), "old b");

    EXPECT_EQ(owner.Run([&] { return SavePair(project); }), KorvanTest::NoException);
    EXPECT_EQ(scratch.Read("project/b.bin"), Large);
    EXPECT_EQ(NamesIn(project),
              (std::set<std::string>{"a.xml", "b.bin", *copies.begin(), *firstCopies.begin()}));
    EXPECT_EQ(owner.Run([&] { return KorvanTest::ReadAll(project / *firstCopies.begin()); }), "old a");
}

namespace
{
// Bytes that no disk compresses or shares, different for each seed.
std::string RandomBytes(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    unsigned state = seed * 2654435761u + 1;
    for (char& byte : bytes)
    {
        state = state * 1664525u + 1013904223u;
        byte = (char)(state >> 24);
    }
    return bytes;
}
} // namespace

// A member of the project's group saves the author's pair on a copy-on-write disk that is nearly full: the
// files are written in place (the member cannot give the author's ownership to a new file), and on such a
// disk writing over a file takes new room, so that the write stops short and writing the old bytes back
// may stop short as well. Then the whole copy is moved to the file's name, which the message says, so that
// no name holds a cut or mixed file; where the folder does not let the member replace the author's file
// (a sticky folder), the copy stays beside it, named, and its owner can read it.
TEST(SaveInterruptionsTest, AMembersInPlaceSaveOnAFullCopyOnWriteDiskLeavesEveryNameWhole)
{
    if (!OtherUser::Allowed())
        GTEST_SKIP() << "taking another user's ids needs root";
    const uid_t author = 5001, member = 5002;
    const gid_t group = 5000;
    const std::string oldLayout = RandomBytes(200000, 1), oldSync = RandomBytes(200000, 2);
    const std::string newLayout = RandomBytes(600000, 3), newSync = RandomBytes(600000, 4);
    const OtherUser who = {member, member, {group}}, owner = {author, author, {group}};
    std::string skipped;
    for (mode_t folderMode : {02775, 03775})
        for (int freed : {650, 750, 850, 950})
        {
            SCOPED_TRACE(std::to_string(freed) + " KiB free, folder mode " + std::to_string(folderMode));
            KorvanTest::CopyOnWriteDisk disk;
            if (!disk.Mounted())
                GTEST_SKIP() << disk.Refusal();
            // The way to the project is open to the project's users: the disk's own folder and its root.
            for (const fs::path& way : {disk.Path().parent_path(), disk.Path()})
                ASSERT_EQ(0, chmod(way.c_str(), 0755)) << way;
            const fs::path project = disk.Path() / "project";
            fs::create_directories(project);
            const std::string layout = (project / "gui_layout.xml").string(),
                              sync = (project / "syncdata.bin").string();
            KorvanTest::WriteAll(layout, oldLayout);
            KorvanTest::WriteAll(sync, oldSync);
            for (const std::string& file : {layout, sync})
                ASSERT_TRUE(KorvanTest::GiveTo(file, author, group, 0664));
            ASSERT_TRUE(KorvanTest::GiveTo(project, author, group, folderMode));
            ASSERT_TRUE(disk.Fill());
            ASSERT_TRUE(disk.Free(freed));

            const FileContents files[] = {{layout.c_str(), newLayout.data(), (int)newLayout.size()},
                                          {sync.c_str(), newSync.data(), (int)newSync.size()}};
            const std::string message =
                who.Run([&] { return MessageOf([&] { SaveNativeFiles(files, 2); }); });
            // The disk runs out in the first file or the second, as much as the first took of it.
            const std::string ran = ": No space left on device";
            ASSERT_TRUE(message.rfind("Could not save " + layout + ran, 0) == 0 ||
                        message.rfind("Could not save " + sync + ran, 0) == 0)
                << message;
            // Every name holds its whole old bytes, or names where they are; whoever could read the file can.
            struct Name
            {
                const std::string& path;
                const std::string& old;
            };
            for (const Name& name : {Name{layout, oldLayout}, Name{sync, oldSync}})
            {
                const std::string kept = "; the old " + name.path + " is kept as ";
                const size_t at = message.find(kept);
                if (at != std::string::npos)
                {
                    const std::string copy =
                        message.substr(at + kept.size(), message.find(';', at + 1) - at - kept.size());
                    EXPECT_EQ(folderMode, 03775u) << "a copy kept where it could be moved: " << message;
                    EXPECT_TRUE(owner.Run([&] { return KorvanTest::ReadAll(copy); }) == name.old)
                        << "the owner cannot read the copy " << copy;
                    continue;
                }
                EXPECT_TRUE(owner.Run([&] { return KorvanTest::ReadAll(name.path); }) == name.old)
                    << name.path << " is not its old bytes: " << message;
                const struct stat status = KorvanTest::StatusOf(name.path);
                const bool moved =
                    message.find("; the old " + name.path +
                                 " is back from its copy, whose owner is the user who saved") !=
                    std::string::npos;
                EXPECT_EQ(status.st_uid, moved ? member : author) << message;
                EXPECT_EQ(status.st_gid, group);
                EXPECT_EQ(status.st_mode & 07777, 0664u);
            }
            // Nothing else beside them but the copies the message names: no new file left, no copy unnamed.
            for (const std::string& name : NamesIn(project))
            {
                if (name != "gui_layout.xml" && name != "syncdata.bin")
                {
                    EXPECT_NE(message.find((project / name).string()), std::string::npos)
                        << name << " is left and not named";
                }
            }
        }
}

// A user saves another user's file of a shared folder, which is written in place, and is killed at a step
// of the copy of its old bytes, or once the copy is made: every name of a kept copy holds the whole old
// bytes, a copy cut short is a new file left, and the next save of the user clears it and saves; a whole
// copy stays for the user.
TEST(SaveInterruptionsTest, ASaveKilledWhileItCopiesTheOldBytesLeavesNoCutCopy)
{
    if (!OtherUser::Allowed())
        GTEST_SKIP() << "taking another user's ids needs root";
    const uid_t author = 5001, saver = 5002;
    // The file's group is one of the saver's, which the copy is given with the file's permissions.
    const gid_t group = 5000;
    const std::string old = RandomBytes(300000, 5), saved = RandomBytes(1000, 6);
    struct Case
    {
        const char* step;
        SystemCall call;
        // The names whose calls are counted, and the calls made before the one the process is killed at.
        const char* names;
        int passed;
        // Whether the copy was whole by then, which stays for the user.
        bool whole;
    };
    const Case cases[] = {
        {"made", SystemCall::Open, "/sync.bin.*-*", 0, false},
        {"given its permissions", SystemCall::Fchmod, "/sync.bin.*-*", 0, false},
        {"given its attributes", SystemCall::Flistxattr, "/sync.bin.*-*", 0, false},
        {"written first", SystemCall::Write, "/sync.bin.*-*", 0, false},
        {"written second", SystemCall::Write, "/sync.bin.*-*", 1, false},
        {"written third", SystemCall::Write, "/sync.bin.*-*", 2, false},
        {"written fourth", SystemCall::Write, "/sync.bin.*-*", 3, false},
        {"written last", SystemCall::Write, "/sync.bin.*-*", 4, false},
        {"made durable", SystemCall::Fsync, "/sync.bin.*-*", 0, false},
        {"named", SystemCall::Renameat2, "/sync.bin.part-*", 0, false},
        {"its name made durable", SystemCall::Fsync, "", 0, true},
        {"the file written over", SystemCall::Write, "/sync.bin", 0, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string("killed when the copy is ") + test.step);
        ScratchFolder scratch;
        const fs::path project = scratch.path / "project";
        fs::create_directories(project);
        const fs::path file = project / "sync.bin";
        KorvanTest::WriteAll(file, old);
        ASSERT_TRUE(KorvanTest::GiveTo(file, author, group, 0666));
        ASSERT_TRUE(KorvanTest::GiveTo(project, author, group, 0777));
        const OtherUser who = {saver, saver, {group}};
        const std::string path = file.string();
        const FileContents contents = {path.c_str(), saved.data(), (int)saved.size()};
        const CallsOn on = test.call == SystemCall::Fsync && test.names[0] == '\0'
                               ? KorvanTest::FoldersLike(project.string())
                               : PathsLike(project.string() + test.names);
        EXPECT_EQ(who.Run(
                      [&]
                      {
                          Fault kill(test.call, on, Fault::EndsProcess);
                          Fault before(
                              test.call, on, [] {}, 0, test.passed);
                          return MessageOf([&] { SaveNativeFiles(&contents, 1); });
                      }),
                  "the child process ended without an answer");
        // No cut file under a kept copy's name.
        std::set<std::string> copies;
        for (const std::string& name : NamesIn(project))
            if (IsKeptCopyName(name.c_str(), "sync.bin"))
            {
                copies.insert(name);
                EXPECT_TRUE(KorvanTest::SameBytes(KorvanTest::ReadAll(project / name), old)) << name;
            }
        EXPECT_EQ(copies.size(), test.whole ? 1u : 0u);
        if (!test.whole)
        {
            EXPECT_TRUE(KorvanTest::SameBytes(KorvanTest::ReadAll(file), old));
        }

        EXPECT_EQ(who.Run([&] { return MessageOf([&] { SaveNativeFiles(&contents, 1); }); }),
                  KorvanTest::NoException);
        EXPECT_TRUE(KorvanTest::SameBytes(KorvanTest::ReadAll(file), saved));
        std::set<std::string> expected = copies;
        expected.insert("sync.bin");
        EXPECT_EQ(NamesIn(project), expected);
    }
}

// A pair over old files where no second name can be made (as on FAT), so that the old files are kept aside
// by copies, killed while it writes the first copy: no name of a kept copy holds less than the old bytes,
// and the next save clears what the killed one left.
TEST(SaveInterruptionsTest, ASaveKilledWhileItCopiesAnOldFileAsideLeavesNoCutCopy)
{
    ScratchFolder scratch;
    scratch.Write("project/a.xml", "old a");
    scratch.Write("project/b.bin", "old b");
    const fs::path project = scratch.path / "project";
    EXPECT_TRUE(KilledWhile(
        [&]
        {
            Fault noSecondNames(SystemCall::Linkat, PathsLike(project.string() + "/*.old-*"), EPERM,
                                Fault::Always);
            // The new first file is written, then its old one's copy.
            Fault kill(SystemCall::Write, PathsLike(project.string() + "/a.xml.*-*"), Fault::EndsProcess);
            Fault newFile(
                SystemCall::Write, PathsLike(project.string() + "/a.xml.*-*"), [] {}, 0, 1);
            SavePair(project);
        }));
    EXPECT_EQ(scratch.Read("project/a.xml"), "old a");
    EXPECT_EQ(scratch.Read("project/b.bin"), "old b");
    for (const std::string& name : NamesIn(project))
        if (IsKeptCopyName(name.c_str(), "a.xml"))
        {
            EXPECT_EQ(scratch.Read("project/" + name), "old a") << name;
        }

    EXPECT_EQ(SavePair(project), KorvanTest::NoException);
    EXPECT_EQ(scratch.Read("project/a.xml"), Small);
    EXPECT_EQ(scratch.Read("project/b.bin"), Large);
    EXPECT_EQ(NamesIn(project), (std::set<std::string>{"a.xml", "b.bin"}));
}
