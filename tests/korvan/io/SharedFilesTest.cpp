// Saved files stay what they were to their users: private bytes private while and after they are saved,
// a shared project's files their author's and their group's whoever of the group saves them, an access
// control list and the user's attributes on the file, a second name of the file. Tried as other users of
// the machine where the test may take their ids (root, as CI runs it); elsewhere it says it skipped.
#include "korvan/core/Managed.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan/io/SaveNativeFiles.h"
#include "tests/FolderContents.h"
#include "tests/OtherUser.h"
#include "tests/korvan/io/AccessLists.h"
#include "tests/korvan/io/RefusingDisks.h"
#include "tests/korvan/io/TestStreams.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <set>

using namespace Korvan;
using namespace Korvan::IO;
using KorvanTest::Attribute;
using KorvanTest::MessageOf;
using KorvanTest::NamesIn;
using KorvanTest::NoException;
using KorvanTest::OtherUser;
using KorvanTest::SameBytes;
using KorvanTest::ScratchFolder;
namespace fs = std::filesystem;

namespace
{

// Files of a project, made by their author, in a folder of the project's group.
struct SharedProject
{
    static constexpr uid_t Author = 5001, Member = 5002, Stranger = 5003;
    static constexpr gid_t Group = 5000;

    explicit SharedProject(const fs::path& folder, mode_t folderMode = 0775) : folder(folder)
    {
        fs::create_directories(folder);
        for (const char* name : {"a.xml", "b.bin"})
        {
            std::ofstream(folder / name) << "old " << name;
            EXPECT_EQ(0, chown((folder / name).c_str(), Author, Group));
            EXPECT_EQ(0, chmod((folder / name).c_str(), 0664));
        }
        EXPECT_EQ(0, chown(folder.c_str(), Author, Group));
        EXPECT_EQ(0, chmod(folder.c_str(), folderMode));
    }

    // The message of the save's failure, or NoException.
    std::string SaveAs(uid_t user) const
    {
        const OtherUser who = {user, user, {Group}};
        return who.Run([&] { return MessageOf([&] { Save(); }); });
    }
    void Save() const
    {
        Managed<FileSystem> native(NativeFileSystem::Create(folder.string().c_str()));
        native->SaveFiles(Files, 2);
    }

    fs::path folder;
    static const std::string Small, Large;
    static const FileContents Files[2];
};
const std::string SharedProject::Small(100, 's'), SharedProject::Large(70000, 'l');
const FileContents SharedProject::Files[2] = {{"a.xml", Small.data(), (int)Small.size()},
                                              {"b.bin", Large.data(), (int)Large.size()}};

} // namespace

// A private file with an access control list for one other user, and the user's own attribute, and a file
// of another owner and group: each is replaced by a new file made like it.
TEST(SharedFilesTest, APrivateFileAndItsAccessListAndAttributesStayWhatTheyWere)
{
    ScratchFolder scratch;
    const fs::path a = scratch.path / "a.xml", b = scratch.path / "b.bin";
    scratch.Write("a.xml", "old a");
    scratch.Write("b.bin", "old b");
    ASSERT_EQ(0, chmod(a.c_str(), 0600));
    // Read and write for the owner and user 4242, nothing for the group and others.
    using namespace KorvanTest;
    const std::string list = AccessListBytes({{AclOwner, 6, AclNobody},
                                              {AclUser, 6, 4242},
                                              {AclOwnGroup, 0, AclNobody},
                                              {AclMask, 6, AclNobody},
                                              {AclOthers, 0, AclNobody}});
    if (setxattr(a.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0 ||
        setxattr(a.c_str(), "user.origin", "studio", 6, 0) != 0)
        GTEST_SKIP() << "the scratch folder's file system keeps no access control lists or user attributes: "
                     << std::strerror(errno);
    ASSERT_EQ(0, chmod(b.c_str(), 0640));
    const bool owners = geteuid() == 0;
    if (owners)
    {
        ASSERT_EQ(0, chown(b.c_str(), 4242, 4243));
    }
    const struct stat before[] = {KorvanTest::StatusOf(a), KorvanTest::StatusOf(b)};

    Managed<FileSystem> native(NativeFileSystem::Create(scratch.Root().c_str()));
    EXPECT_EQ(MessageOf([&] { native->SaveFiles(SharedProject::Files, 2); }), NoException);

    EXPECT_EQ(scratch.Read("a.xml"), SharedProject::Small);
    EXPECT_TRUE(SameBytes(scratch.Read("b.bin"), SharedProject::Large));
    const struct stat after[] = {KorvanTest::StatusOf(a), KorvanTest::StatusOf(b)};
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(after[i].st_mode, before[i].st_mode) << i;
        EXPECT_EQ(after[i].st_uid, before[i].st_uid) << i;
        EXPECT_EQ(after[i].st_gid, before[i].st_gid) << i;
        EXPECT_NE(after[i].st_ino, before[i].st_ino) << i << ": replaced by a new file";
    }
    EXPECT_EQ(Attribute(a, "system.posix_acl_access"), list);
    EXPECT_EQ(Attribute(a, "user.origin"), "studio");
    EXPECT_EQ(Attribute(b, "system.posix_acl_access"), "none");
    EXPECT_EQ(NamesIn(scratch.path), (std::set<std::string>{"a.xml", "b.bin"}));
    if (!owners)
        GTEST_SKIP() << "a file of another owner and group not made here (that needs root)";
}

// Another member of the project's group saves its files: they stay the author's and the group's with
// their permissions, so that the author saves them again afterwards; in a folder of others, sticky as a
// shared folder is, the same, with nothing left beside. A stranger may not save them.
TEST(SharedFilesTest, AMemberOfTheProjectsGroupSavesItsFilesWhichStayTheAuthorsAndTheGroups)
{
    if (!OtherUser::Allowed())
        GTEST_SKIP() << "taking another user's ids needs root";
    for (mode_t folderMode : {0775, 01777})
    {
        SCOPED_TRACE(folderMode);
        ScratchFolder scratch;
        SharedProject project(scratch.path / "project", folderMode);
        EXPECT_EQ(project.SaveAs(SharedProject::Member), KorvanTest::NoException);
        for (const char* name : {"a.xml", "b.bin"})
        {
            const struct stat status = KorvanTest::StatusOf(project.folder / name);
            EXPECT_EQ(status.st_uid, SharedProject::Author) << name;
            EXPECT_EQ(status.st_gid, SharedProject::Group) << name;
            EXPECT_EQ(status.st_mode & 07777, 0664u) << name;
        }
        EXPECT_EQ(scratch.Read("project/a.xml"), SharedProject::Small);
        EXPECT_TRUE(SameBytes(scratch.Read("project/b.bin"), SharedProject::Large));
        EXPECT_EQ(NamesIn(project.folder), (std::set<std::string>{"a.xml", "b.bin"}));
        EXPECT_EQ(project.SaveAs(SharedProject::Author), KorvanTest::NoException);
        EXPECT_EQ(NamesIn(project.folder), (std::set<std::string>{"a.xml", "b.bin"}));

        const OtherUser stranger = {SharedProject::Stranger, SharedProject::Stranger, {}};
        EXPECT_EQ(stranger.Run([&] { return MessageOf([&] { project.Save(); }); }),
                  "Could not save " + project.folder.string() + "/a.xml: Permission denied");
        EXPECT_EQ(NamesIn(project.folder), (std::set<std::string>{"a.xml", "b.bin"}));
    }
}

// A folder that its user may not write, with files in it that the user may: the message names the folder,
// which is what refuses, and nothing changes.
TEST(SharedFilesTest, AFolderThatMayNotBeWrittenIsNamed)
{
    if (!OtherUser::Allowed())
        GTEST_SKIP() << "taking another user's ids needs root, whom permissions do not stop";
    ScratchFolder scratch;
    SharedProject project(scratch.path / "project", 0555);
    EXPECT_EQ(project.SaveAs(SharedProject::Member), "Could not save " + project.folder.string() +
                                                         "/a.xml: no file may be made in its folder " +
                                                         project.folder.string() + ": Permission denied");
    EXPECT_EQ(scratch.Read("project/a.xml"), "old a.xml");
    EXPECT_EQ(NamesIn(project.folder), (std::set<std::string>{"a.xml", "b.bin"}));
}

// A project file with a second name elsewhere: both names have the new bytes, for the file is written in
// place over a whole copy of its old bytes; when the writing fails there, the copy puts them back.
TEST(SharedFilesTest, AFileWithASecondNameIsWrittenInPlaceAndPutBackWhenThatFails)
{
    ScratchFolder scratch;
    scratch.Write("project/a.xml", "old a");
    scratch.Write("project/b.bin", "old b");
    fs::create_directories(scratch.path / "elsewhere");
    fs::create_hard_link(scratch.path / "project/b.bin", scratch.path / "elsewhere/b.bin");
    const ino_t file = KorvanTest::StatusOf(scratch.path / "project/b.bin").st_ino;
    Managed<FileSystem> native(NativeFileSystem::Create((scratch.Root() + "project").c_str()));

    {
        KorvanTest::FileSizeLimit limit(10000);
        if (!limit.Made())
            GTEST_SKIP() << "no file-size limit could be set here";
        // The first file is replaced, the second written in place beyond the limit: both put back.
        EXPECT_EQ(MessageOf([&] { native->SaveFiles(SharedProject::Files, 2); }),
                  "Could not save " + scratch.Root() + "project/b.bin: File too large");
    }
    EXPECT_EQ(scratch.Read("project/a.xml"), "old a");
    EXPECT_EQ(scratch.Read("project/b.bin"), "old b");
    EXPECT_EQ(scratch.Read("elsewhere/b.bin"), "old b");
    EXPECT_EQ(NamesIn(scratch.path / "project"), (std::set<std::string>{"a.xml", "b.bin"}));

    EXPECT_EQ(MessageOf([&] { native->SaveFiles(SharedProject::Files, 2); }), NoException);
    EXPECT_TRUE(SameBytes(scratch.Read("project/b.bin"), SharedProject::Large));
    EXPECT_TRUE(SameBytes(scratch.Read("elsewhere/b.bin"), SharedProject::Large));
    const struct stat status = KorvanTest::StatusOf(scratch.path / "project/b.bin");
    EXPECT_EQ(status.st_ino, file);
    EXPECT_EQ(status.st_nlink, 2u);
    EXPECT_EQ(NamesIn(scratch.path / "project"), (std::set<std::string>{"a.xml", "b.bin"}));

    // Shorter bytes cut the file to their length.
    const FileContents shorter = {(scratch.Root() + "project/b.bin").c_str(), "short", 5};
    EXPECT_EQ(MessageOf([&] { SaveNativeFiles(&shorter, 1); }), NoException);
    EXPECT_EQ(scratch.Read("elsewhere/b.bin"), "short");
}
