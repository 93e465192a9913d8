// A save names its files only in the folders it holds open: a folder renamed while it runs, and a link put
// at its old path, lead none of its calls elsewhere, and its messages say where the files stand. The same
// lets a path as long as a path may be save, the names beside it being longer still.
#include "korvan/io/SaveNativeFiles.h"
#include "tests/FolderContents.h"
#include "tests/OtherUser.h"
#include "tests/SystemCallFaults.h"
#include "tests/korvan/io/TestStreams.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <set>
#include <string>

using namespace Korvan;
using namespace Korvan::IO;
using KorvanTest::Fault;
using KorvanTest::GiveTo;
using KorvanTest::MessageOf;
using KorvanTest::NamesIn;
using KorvanTest::NoException;
using KorvanTest::OtherUser;
using KorvanTest::PathsLike;
using KorvanTest::ReadAll;
using KorvanTest::ScratchFolder;
using KorvanTest::SystemCall;
namespace fs = std::filesystem;

// host/proj, a project folder of another user's folder host/, beside root's private folder victim/ of two
// files; old files a and b in the project if asked.
struct HostedProject
{
    void Make(uid_t user, bool old)
    {
        fs::create_directories(project);
        scratch.Write("victim/a", "root's private a");
        scratch.Write("victim/b", "root's private b");
        ASSERT_EQ(0, chmod(victim.c_str(), 0700));
        if (old)
        {
            scratch.Write("host/proj/a", "old a");
            scratch.Write("host/proj/b", "old b");
        }
        ASSERT_TRUE(GiveTo(host.string(), user, user, 0755));
        ASSERT_TRUE(GiveTo(project.string(), user, user, 0755));
    }
    // The host's user renames proj to moved and puts a link to victim/ in its place.
    std::string SwapForALink(const OtherUser& owner) const
    {
        return owner.Run(
            [&]
            {
                if (rename(project.c_str(), moved.c_str()) != 0 || symlink(victim.c_str(), project.c_str()) != 0)
                    return std::string("not swapped: ") + std::strerror(errno);
                return std::string("swapped");
            });
    }

    ScratchFolder scratch;
    const fs::path host = scratch.path / "host", project = host / "proj", moved = host / "moved",
                   victim = scratch.path / "victim";
};

// Root saves a pair into host/proj, host being another user's. Between the two moves that user renames proj
// to moved and puts a link to root's private folder in its place. Every later call of the save is made in
// the folder it holds, now host/moved: nothing of root's folder is read, written or removed; a failure
// puts back what the save placed there, and a kept old file is named where it stands.
TEST(SaveHeldFoldersTest, AFolderSwappedForALinkWhileItIsSavedLeadsNoCallElsewhere)
{
    if (!OtherUser::Allowed())
        GTEST_SKIP() << "taking another user's ids needs root";
    const uid_t user = 5001;
    struct Case
    {
        const char* what;
        // Old files at the names, and whether the second move fails, and the put back of the first too.
        bool old, moveFails, putBackFails;
    };
    const Case cases[] = {
        {"a new pair whose second move fails", false, true, false},
        {"a new pair", false, false, false},
        {"a pair over old files whose second move and first put back fail", true, true, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        HostedProject hosted;
        ASSERT_NO_FATAL_FAILURE(hosted.Make(user, test.old));
        const fs::path &project = hosted.project, &moved = hosted.moved, &victim = hosted.victim;
        const OtherUser owner = {user, user, {}};
        const std::string a = (project / "a").string(), b = (project / "b").string();
        const FileContents pair[] = {{a.c_str(), "new a", 5}, {b.c_str(), "new b", 5}};
        std::string swapped;
        const auto swap = [&]
        {
            swapped = hosted.SwapForALink(owner);
        };
        std::string message;
        {
            // The second move: of a new file, or over the old one.
            Fault second(test.old ? SystemCall::Rename : SystemCall::Renameat2, PathsLike("*/b.part-*"), swap,
                         test.moveFails ? EIO : 0);
            Fault putBack(SystemCall::Rename, PathsLike("*/a.old-*"), EIO, test.putBackFails ? 1 : 0);
            message = MessageOf([&] { SaveNativeFiles(pair, 2); });
            EXPECT_EQ(second.Taken(), 1);
            EXPECT_EQ(putBack.Taken(), test.putBackFails ? 1 : 0);
        }
        ASSERT_EQ(swapped, "swapped");
        EXPECT_EQ(NamesIn(victim), (std::set<std::string>{"a", "b"}));
        EXPECT_EQ(ReadAll(victim / "a"), "root's private a");
        EXPECT_EQ(ReadAll(victim / "b"), "root's private b");
        EXPECT_TRUE(fs::is_symlink(project));
        if (!test.moveFails)
        {
            EXPECT_EQ(message, NoException);
            EXPECT_EQ(ReadAll(moved / "a"), "new a");
            EXPECT_EQ(ReadAll(moved / "b"), "new b");
            EXPECT_EQ(NamesIn(moved), (std::set<std::string>{"a", "b"}));
            continue;
        }
        if (!test.old)
        {
            EXPECT_EQ(message, "Could not save " + b + ": Input/output error");
            EXPECT_EQ(NamesIn(moved), std::set<std::string>{});
            continue;
        }
        // The old a is kept beside the new one, in the folder held, which the message names.
        const std::string start =
            "Could not save " + b + ": Input/output error; the old " + a + " is kept as ";
        ASSERT_EQ(message.rfind(start, 0), 0u) << message;
        const std::string rest = message.substr(start.size());
        const std::string told =
            " (its folder was moved there from " + project.string() + " while it was being saved)";
        ASSERT_GT(rest.size(), told.size()) << message;
        EXPECT_EQ(rest.substr(rest.size() - told.size()), told);
        const fs::path kept = rest.substr(0, rest.size() - told.size());
        EXPECT_EQ(kept.parent_path(), fs::canonical(moved)) << message;
        EXPECT_EQ(ReadAll(kept), "old a");
        EXPECT_EQ(ReadAll(moved / "a"), "new a");
        EXPECT_EQ(ReadAll(moved / "b"), "old b");
        EXPECT_EQ(NamesIn(moved), (std::set<std::string>{"a", "b", kept.filename().string()}));
    }
}

// Paths of 4,084 to 4,095 bytes, the longest a path may be: the names beside the file make a whole path
// longer than that, but each name is looked up in the folder held and is short. New, over an old file, and
// as a pair (the old file kept aside by a second name).
TEST(SaveHeldFoldersTest, APathAsLongAsAPathMayBeSaves)
{
    for (size_t length : {4084, 4090, 4095})
    {
        SCOPED_TRACE(length);
        ScratchFolder scratch;
        // Folders of 200 bytes down to where a file's name of 10 to 210 bytes makes the path's length.
        std::string folder = scratch.path.string();
        while (folder.size() + 1 + 200 + 1 + 10 <= length)
        {
            folder += "/" + std::string(200, 'd');
            ASSERT_EQ(0, mkdir(folder.c_str(), 0755)) << std::strerror(errno);
        }
        const size_t nameLength = length - folder.size() - 1;
        ASSERT_GE(nameLength, 10u);
        const std::string file = folder + "/" + std::string(nameLength - 1, 'f') + "1",
                          other = folder + "/" + std::string(nameLength - 1, 'f') + "2";
        ASSERT_EQ(file.size(), length);
        ASSERT_LT(file.size(), (size_t)PATH_MAX);
        const FileContents alone = {file.c_str(), "new", 3};
        EXPECT_EQ(MessageOf([&] { SaveNativeFiles(&alone, 1); }), NoException);
        const FileContents over = {file.c_str(), "newer", 5};
        EXPECT_EQ(MessageOf([&] { SaveNativeFiles(&over, 1); }), NoException);
        const FileContents pair[] = {{file.c_str(), "newest", 6}, {other.c_str(), "other", 5}};
        EXPECT_EQ(MessageOf([&] { SaveNativeFiles(pair, 2); }), NoException);
        const int read = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(read, 0);
        char bytes[16] = {};
        EXPECT_EQ(::read(read, bytes, sizeof bytes), 6);
        close(read);
        EXPECT_STREQ(bytes, "newest");
        EXPECT_EQ(NamesIn(folder), (std::set<std::string>{fs::path(file).filename().string(),
                                                          fs::path(other).filename().string()}));
    }
}

// A link that another program points into another folder while the save locks its folders: the save
// finds the new folder under the locks, takes every lock again in the one order, and saves the file the
// link leads to then; a link changed at every try is told, and nothing is written.
TEST(SaveHeldFoldersTest, ALinkChangedWhileTheFoldersAreLockedIsFollowedOrTold)
{
    ScratchFolder scratch;
    const fs::path project = scratch.path / "project";
    scratch.Write("kept/b.bin", "old b");
    fs::create_directories(project);
    fs::create_symlink(scratch.path / "kept/b.bin", project / "b.bin");
    const std::string b = (project / "b.bin").string();
    const FileContents alone = {b.c_str(), "new b", 5};
    int changes = 0;
    // Each change points the link at a file of a folder of its own.
    const auto change = [&]
    {
        const fs::path folder = scratch.path / ("other" + std::to_string(++changes));
        fs::create_directories(folder);
        KorvanTest::WriteAll(folder / "b.bin", "old other b");
        fs::remove(project / "b.bin");
        fs::create_symlink(folder / "b.bin", project / "b.bin");
    };
    {
        Fault once(SystemCall::Flock, KorvanTest::FoldersLike(project.string()), change, 0);
        EXPECT_EQ(MessageOf([&] { SaveNativeFiles(&alone, 1); }), NoException);
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ReadAll(scratch.path / "other1/b.bin"), "new b");
    EXPECT_EQ(ReadAll(scratch.path / "kept/b.bin"), "old b");
    EXPECT_TRUE(fs::is_symlink(project / "b.bin"));
    EXPECT_EQ(NamesIn(scratch.path / "other1"), std::set<std::string>{"b.bin"});

    {
        Fault always(SystemCall::Flock, KorvanTest::FoldersLike(project.string()), change, 0, Fault::Always);
        EXPECT_EQ(MessageOf([&] { SaveNativeFiles(&alone, 1); }),
                  "Could not save " + b +
                      ": its link was changed again and again while it was being saved; nothing was written");
    }
    for (int other = 1; other <= changes; ++other)
    {
        const fs::path folder = scratch.path / ("other" + std::to_string(other));
        EXPECT_EQ(ReadAll(folder / "b.bin"), other == 1 ? "new b" : "old other b") << folder;
        EXPECT_EQ(NamesIn(folder), std::set<std::string>{"b.bin"}) << folder;
    }
}

// Root saves a pair into host/proj, host being another user's, who swaps proj for a link to root's private
// folder just before one of the save's opens, each in turn: the folder is opened by its path once, before
// that, and every later call is made in the folder held, now host/moved; root's folder is neither read,
// written, locked nor made durable, and the pair is saved where the folder went.
TEST(SaveHeldFoldersTest, AFolderSwappedForALinkAtAnyOpenOfTheSaveLeadsNoCallElsewhere)
{
    if (!OtherUser::Allowed())
        GTEST_SKIP() << "taking another user's ids needs root";
    const uid_t user = 5001;
    for (bool old : {false, true})
    {
        SCOPED_TRACE(old ? "a pair over old files" : "a new pair");
        for (int swapAt = 2;; ++swapAt)
        {
            SCOPED_TRACE("swapped at open " + std::to_string(swapAt));
            HostedProject hosted;
            ASSERT_NO_FATAL_FAILURE(hosted.Make(user, old));
            const fs::path &host = hosted.host, &project = hosted.project, &moved = hosted.moved,
                           &victim = hosted.victim;
            const OtherUser owner = {user, user, {}};
            const std::string a = (project / "a").string(), b = (project / "b").string();
            const FileContents pair[] = {{a.c_str(), "new a", 5}, {b.c_str(), "new b", 5}};
            int opens = 0;
            std::string swapped = "not swapped";
            const auto count = [&]
            {
                if (++opens != swapAt)
                    return;
                swapped = hosted.SwapForALink(owner);
            };
            std::string message;
            {
                Fault opened(SystemCall::Open, PathsLike(host.string() + "*"), count, 0, Fault::Always);
                Fault locked(
                    SystemCall::Flock, KorvanTest::FoldersLike(victim.string()), [] {}, 0, Fault::Always);
                Fault durable(
                    SystemCall::Fsync, KorvanTest::FoldersLike(victim.string()), [] {}, 0, Fault::Always);
                message = MessageOf([&] { SaveNativeFiles(pair, 2); });
                EXPECT_EQ(locked.Taken(), 0);
                EXPECT_EQ(durable.Taken(), 0);
            }
            EXPECT_EQ(message, NoException);
            EXPECT_EQ(NamesIn(victim), (std::set<std::string>{"a", "b"}));
            EXPECT_EQ(ReadAll(victim / "a"), "root's private a");
            EXPECT_EQ(ReadAll(victim / "b"), "root's private b");
            // Every open of the save was tried.
            if (swapped != "swapped")
            {
                EXPECT_EQ(swapped, "not swapped");
                EXPECT_EQ(ReadAll(project / "a"), "new a");
                EXPECT_EQ(ReadAll(project / "b"), "new b");
                break;
            }
            EXPECT_TRUE(fs::is_symlink(project));
            EXPECT_EQ(ReadAll(moved / "a"), "new a");
            EXPECT_EQ(ReadAll(moved / "b"), "new b");
            EXPECT_EQ(NamesIn(moved), (std::set<std::string>{"a", "b"}));
        }
    }
}
