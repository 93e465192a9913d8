// What a save tells before it writes anything, tried as the users who meet it would: a folder its members
// may write but not list, a file its owner may write but not read, two paths that lead to one file; and
// what it must not refuse: names as long as a folder's names may be, and the leftovers of saves that were
// cut off, which the next save clears where they hold no one's data.
#include "korvan/core/Managed.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan/io/SaveNativeFiles.h"
#include "tests/FolderContents.h"
#include "tests/OtherUser.h"
#include "tests/korvan/io/TestStreams.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>

using namespace Korvan;
using namespace Korvan::IO;
using KorvanTest::MessageOf;
using KorvanTest::NamesIn;
using KorvanTest::OtherUser;
using KorvanTest::ScratchFolder;
namespace fs = std::filesystem;

namespace
{

const std::string Layout(100, 'l'), Sync(3000, 's');

// The studio's pair in a folder, through the native file system as the studio saves it.
std::string SaveProject(const fs::path& folder)
{
    const FileContents files[] = {{"gui_layout.xml", Layout.data(), (int)Layout.size()},
                                  {"syncdata.bin", Sync.data(), (int)Sync.size()}};
    Managed<FileSystem> native(NativeFileSystem::Create(folder.string().c_str()));
    return MessageOf([&] { native->SaveFiles(files, 2); });
}

std::string SaveAlone(const fs::path& file, const std::string& bytes)
{
    const FileContents contents = {file.string().c_str(), bytes.data(), (int)bytes.size()};
    return MessageOf([&] { SaveNativeFiles(&contents, 1); });
}

} // namespace

// A drop box: a folder that the project's group may write and pass through but not list. No save there
// can lock the folder or make its names durable, so none is made: the user is told, before anything is
// written, which folder and why, and the old files stay whole.
TEST(SaveRefusalsTest, AFolderItsMembersMayWriteButNotListIsRefusedBeforeAnythingIsWritten)
{
    if (!OtherUser::Allowed())
        GTEST_SKIP() << "taking another user's ids needs root, whom permissions do not stop";
    const uid_t keeper = 5004, author = 5001, member = 5002;
    const gid_t group = 5000;
    ScratchFolder scratch;
    const fs::path box = scratch.path / "box";
    scratch.Write("box/gui_layout.xml", "old layout");
    scratch.Write("box/syncdata.bin", "old sync data");
    for (const char* name : {"gui_layout.xml", "syncdata.bin"})
        ASSERT_TRUE(KorvanTest::GiveTo(box / name, author, group, 0664));
    ASSERT_TRUE(KorvanTest::GiveTo(box, keeper, group, 02730));
    const std::string refused = ": its folder " + box.string() +
                                " cannot be opened to lock it and make its names durable: Permission denied";
    // The files' author, whose save would replace them, and another member, whose save writes them in place.
    for (const uid_t saver : {author, member})
    {
        SCOPED_TRACE(saver);
        const OtherUser who = {saver, saver, {group}};
        EXPECT_EQ(who.Run([&] { return SaveAlone(box / "syncdata.bin", "new"); }),
                  "Could not save " + (box / "syncdata.bin").string() + refused);
        EXPECT_EQ(who.Run([&] { return SaveProject(box); }),
                  "Could not save " + (box / "gui_layout.xml").string() + refused);
        EXPECT_EQ(scratch.Read("box/gui_layout.xml"), "old layout");
        EXPECT_EQ(scratch.Read("box/syncdata.bin"), "old sync data");
        EXPECT_EQ(NamesIn(box), (std::set<std::string>{"gui_layout.xml", "syncdata.bin"}));
    }
}

// A file its owner may write but not read is told apart from one that may not be written: a save needs
// the old bytes (to keep them while it writes, and to make the new file like the old one).
TEST(SaveRefusalsTest, AFileWhoseOldBytesMayNotBeReadIsToldApartFromOneThatMayNotBeWritten)
{
    if (!OtherUser::Allowed())
        GTEST_SKIP() << "taking another user's ids needs root, whom permissions do not stop";
    const uid_t owner = 5001;
    struct Case
    {
        mode_t mode;
        const char* reason;
    };
    const Case cases[] = {{0200, "its old bytes may not be read: Permission denied"},
                          {0400, "Permission denied"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        ScratchFolder scratch;
        scratch.Write("project/syncdata.bin", "old");
        const fs::path project = scratch.path / "project", file = project / "syncdata.bin";
        ASSERT_EQ(0, chown(project.c_str(), owner, owner));
        ASSERT_EQ(0, chown(file.c_str(), owner, owner));
        ASSERT_EQ(0, chmod(file.c_str(), c.mode));
        const OtherUser who = {owner, owner, {}};
        EXPECT_EQ(who.Run([&] { return SaveAlone(file, "new"); }),
                  "Could not save " + file.string() + ": " + c.reason);
        EXPECT_EQ(scratch.Read("project/syncdata.bin"), "old");
        EXPECT_EQ(KorvanTest::StatusOf(file).st_mode & 07777, c.mode);
        EXPECT_EQ(NamesIn(project), (std::set<std::string>{"syncdata.bin"}));
    }
}

// The two files of a project cannot be one: a link from either to the other, or a second name, would
// have the second file's bytes replace the first's, and the save say it succeeded. It is refused before
// anything is written.
TEST(SaveRefusalsTest, TwoPathsThatLeadToOneFileAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"the sync data a link to the layout",
         [](const fs::path& at)
         {
             fs::remove(at / "syncdata.bin");
             fs::create_symlink("gui_layout.xml", at / "syncdata.bin");
         }},
        {"the layout a link to the sync data",
         [](const fs::path& at)
         {
             fs::remove(at / "gui_layout.xml");
             fs::create_symlink(at / "syncdata.bin", at / "gui_layout.xml");
         }},
        {"the sync data a second name of the layout",
         [](const fs::path& at)
         {
             fs::remove(at / "syncdata.bin");
             fs::create_hard_link(at / "gui_layout.xml", at / "syncdata.bin");
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        const fs::path project = scratch.path / "project";
        scratch.Write("project/gui_layout.xml", "old layout");
        scratch.Write("project/syncdata.bin", "old sync data");
        c.make(project);
        const std::set<std::string> before = NamesIn(project);
        const std::string kept = KorvanTest::ReadAll(project / "gui_layout.xml");
        EXPECT_EQ(SaveProject(project), "Could not save " + scratch.Root() +
                                            "project/syncdata.bin: it is the same file as " + scratch.Root() +
                                            "project/gui_layout.xml");
        EXPECT_EQ(KorvanTest::ReadAll(project / "gui_layout.xml"), kept);
        EXPECT_EQ(NamesIn(project), before);
    }

    // One new file named twice.
    ScratchFolder scratch;
    const std::string once = scratch.Root() + "a.xml", twice = scratch.Root() + "./a.xml";
    const FileContents files[] = {{once.c_str(), "first", 5}, {twice.c_str(), "second", 6}};
    EXPECT_EQ(MessageOf([&] { SaveNativeFiles(files, 2); }),
              "Could not save " + twice + ": it is the same file as " + once);
    EXPECT_TRUE(NamesIn(scratch.path).empty());
}

// A folder's names may be 255 bytes long; the names a save makes beside a file add a dozen bytes, so that
// for a long name they are shortened, keeping their random part, and still told for what they are. A name
// of several-byte characters is shortened between them.
TEST(SaveRefusalsTest, NamesAsLongAsAFolderMayHoldAreSavedNewAndOverOldFiles)
{
    const std::string accented = "\xC3\xA9"; // two bytes
    std::vector<std::string> names;
    for (size_t length : {243, 244, 250, 254, 255})
        names.push_back(std::string(length, 'n'));
    std::string characters;
    while (characters.size() + accented.size() <= 255)
        characters += accented;
    // 252 bytes, the 244th of them inside a character.
    names.push_back(characters.substr(0, 252));
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name.size());
        ScratchFolder scratch;
        const fs::path file = scratch.path / name;
        EXPECT_EQ(SaveAlone(file, "new"), KorvanTest::NoException);
        EXPECT_EQ(KorvanTest::ReadAll(file), "new");
        EXPECT_EQ(SaveAlone(file, "newer"), KorvanTest::NoException);
        EXPECT_EQ(KorvanTest::ReadAll(file), "newer");
        // Written in place over a kept copy: a second name elsewhere.
        fs::create_directories(scratch.path / "elsewhere");
        fs::create_hard_link(file, scratch.path / "elsewhere" / "second");
        const std::string other = scratch.Root() + "other";
        const FileContents pair[] = {{other.c_str(), "o", 1}, {file.string().c_str(), "newest", 6}};
        EXPECT_EQ(MessageOf([&] { SaveNativeFiles(pair, 2); }), KorvanTest::NoException);
        EXPECT_EQ(KorvanTest::ReadAll(scratch.path / "elsewhere" / "second"), "newest");
        EXPECT_EQ(NamesIn(scratch.path), (std::set<std::string>{name, "other", "elsewhere"}));
    }
}

// Saves cut off leave names beside the file. Those that hold no one's data are cleared by the next save of
// the file, under its folder's lock: an unfinished new file (NAME.part-XXXXXX), and a second name of the
// file itself (NAME.old-XXXXXX, kept by a save cut off before its move), which would have every later
// save take the file for a shared one and write it in place. A whole copy of old bytes stays for the user,
// and so does whatever else stands there: names of another pattern, links, folders.
TEST(SaveRefusalsTest, LeftoversOfSavesCutOffAreClearedWhereTheyHoldNoOnesData)
{
    ScratchFolder scratch;
    const fs::path project = scratch.path / "project";
    scratch.Write("project/gui_layout.xml", "old layout");
    scratch.Write("project/syncdata.bin", "old sync data");
    scratch.Write("elsewhere/victim", "the victim's bytes");
    const fs::path layout = project / "gui_layout.xml";
    // What a save cut off after it kept the old layout aside left, and one cut off while it wrote.
    fs::create_hard_link(layout, project / "gui_layout.xml.old-k1ll3d");
    scratch.Write("project/gui_layout.xml.part-0ff000", "an unfinished new layout");
    scratch.Write("project/syncdata.bin.part-abc123", "an unfinished new sync data");
    // What stays: a whole copy, and names that are not the save's own or hold something else.
    scratch.Write("project/syncdata.bin.old-c0py00", "a whole old sync data");
    fs::create_symlink(scratch.path / "elsewhere/victim", project / "gui_layout.xml.part-l1nk00");
    fs::create_symlink(layout, project / "gui_layout.xml.old-l1nk00");
    fs::create_directories(project / "gui_layout.xml.part-d1r000");
    scratch.Write("project/gui_layout.xml.part-ABCDEF", "another program's");
    scratch.Write("project/gui_layout.xml.part-abc12", "another program's");
    scratch.Write("project/gui_layout.xml.part-abc1234", "another program's");
    const std::set<std::string> staying = {"syncdata.bin.old-c0py00",    "gui_layout.xml.part-l1nk00",
                                           "gui_layout.xml.old-l1nk00",  "gui_layout.xml.part-d1r000",
                                           "gui_layout.xml.part-ABCDEF", "gui_layout.xml.part-abc12",
                                           "gui_layout.xml.part-abc1234"};
    const ino_t before = KorvanTest::StatusOf(layout).st_ino;

    EXPECT_EQ(SaveProject(project), KorvanTest::NoException);
    std::set<std::string> expected = staying;
    expected.insert({"gui_layout.xml", "syncdata.bin"});
    EXPECT_EQ(NamesIn(project), expected);
    EXPECT_EQ(KorvanTest::ReadAll(layout), Layout);
    // Replaced in one step, as a file of one name is, not written in place.
    EXPECT_NE(KorvanTest::StatusOf(layout).st_ino, before);
    EXPECT_EQ(KorvanTest::StatusOf(layout).st_nlink, 1u);
    EXPECT_EQ(scratch.Read("project/syncdata.bin.old-c0py00"), "a whole old sync data");
    EXPECT_EQ(scratch.Read("elsewhere/victim"), "the victim's bytes");

    // A second name of another pattern is the user's: the file is shared, and written in place.
    fs::create_hard_link(layout, project / "gui_layout.xml.backup");
    const ino_t shared = KorvanTest::StatusOf(layout).st_ino;
    EXPECT_EQ(SaveProject(project), KorvanTest::NoException);
    EXPECT_EQ(KorvanTest::StatusOf(layout).st_ino, shared);
    EXPECT_EQ(KorvanTest::ReadAll(project / "gui_layout.xml.backup"), Layout);
}

// The names a save makes for a file are told for what they are, shortened with a long name as the save
// shortens them: a loader that finds its file damaged names the copy of old bytes it finds beside it.
TEST(SaveRefusalsTest, ACopyOfOldBytesIsToldByItsName)
{
    const std::string longName(250, 'n');
    // A character of two bytes over the 244th byte, which a copy's name keeps of the file's.
    std::string accented = "x";
    while (accented.size() < 250)
        accented += "\xC3\xA9";
    struct Case
    {
        std::string name, file;
        bool copy;
    };
    const Case cases[] = {
        {"syncdata.bin.old-a1b2c3", "syncdata.bin", true},
        {"syncdata.bin.old-a1b2c", "syncdata.bin", false},
        {"syncdata.bin.old-a1b2c3d", "syncdata.bin", false},
        {"syncdata.bin.old-A1B2C3", "syncdata.bin", false},
        {"syncdata.bin.part-a1b2c3", "syncdata.bin", false},
        {"syncdata.bin.old-a1b2c3", "gui_layout.xml", false},
        {"syncdata.bi.old-a1b2c3", "syncdata.bin", false},
        {longName.substr(0, 244) + ".old-a1b2c3", longName, true},
        {longName + ".old-a1b2c3", longName, false},
        {longName.substr(0, 243) + ".old-a1b2c3", longName, false},
        {accented.substr(0, 243) + ".old-a1b2c3", accented, true},
        {accented.substr(0, 244) + ".old-a1b2c3", accented, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsKeptCopyName(c.name.c_str(), c.file.c_str()), c.copy) << c.name << " of " << c.file;
}
