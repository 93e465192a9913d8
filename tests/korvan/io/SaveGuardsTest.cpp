// What keeps a saved file as private as the old one, seen where it happens: the entries a folder's default
// access control list gives a new file taken off again, every file beside an old one made private from
// its first moment, and an attribute that cannot be copied turning the save in place while a full disk or
// an I/O error fails it. Faults no disk shows on demand are made with tests/SystemCallFaults.h.
#include "korvan/core/Managed.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan/io/SaveNativeFiles.h"
#include "tests/FolderContents.h"
#include "tests/OtherUser.h"
#include "tests/SystemCallFaults.h"
#include "tests/korvan/io/AccessLists.h"
#include "tests/korvan/io/TestStreams.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>

using namespace Korvan;
using namespace Korvan::IO;
using KorvanTest::Attribute;
using KorvanTest::Fault;
using KorvanTest::MessageOf;
using KorvanTest::NamesIn;
using KorvanTest::OtherUser;
using KorvanTest::PathsLike;
using KorvanTest::ReadAll;
using KorvanTest::ScratchFolder;
using KorvanTest::SystemCall;
using KorvanTest::WriteAll;
namespace fs = std::filesystem;

namespace
{

std::string Octal(mode_t mode)
{
    char text[16];
    std::snprintf(text, sizeof text, "0%03o", (unsigned)mode);
    return text;
}

// A default access control list that lets the user read whatever is made in the folder, as far as the
// mode a file is made with allows.
std::string ReadableBy(uid_t user)
{
    using namespace KorvanTest;
    return AccessListBytes({{AclOwner, 7, AclNobody},
                            {AclUser, 4, user},
                            {AclOwnGroup, 5, AclNobody},
                            {AclMask, 7, AclNobody},
                            {AclOthers, 5, AclNobody}});
}

const FileContents Pair[] = {{"a.xml", "new a", 5}, {"b.bin", "new b", 5}};
const std::string NewBytes = "new bytes";

} // namespace

// Files of root, 0660, without an access control list, in a folder whose default list names a reader: the
// reader, who could not read them, cannot read the new files either, saved as a pair or alone.
TEST(SaveGuardsTest, ANewFileKeepsNoneOfTheEntriesItsFoldersDefaultAccessListGaveIt)
{
    if (!OtherUser::Allowed())
        GTEST_SKIP() << "taking another user's ids needs root";
    const uid_t reader = 5005;
    ScratchFolder scratch;
    const fs::path project = scratch.path / "project";
    fs::create_directories(project);
    for (const char* name : {"a.xml", "b.bin", "c.txt"})
    {
        WriteAll(project / name, std::string("old ") + name);
        ASSERT_EQ(0, chmod((project / name).c_str(), 0660));
    }
    const std::string list = ReadableBy(reader);
    if (setxattr(project.c_str(), "system.posix_acl_default", list.data(), list.size(), 0) != 0)
        GTEST_SKIP() << "the scratch folder's file system keeps no access control lists: "
                     << std::strerror(errno);
    const OtherUser who = {reader, reader, {}};
    auto readBy = [&](const std::vector<std::string>& names)
    {
        return who.Run(
            [&]
            {
                std::string answers;
                for (const std::string& name : names)
                {
                    const int file = open((project / name).c_str(), O_RDONLY | O_CLOEXEC);
                    answers += name + ": " + (file >= 0 ? "read" : std::strerror(errno)) + "\n";
                    if (file >= 0)
                        close(file);
                }
                return answers;
            });
    };
    // What the folder's list gives: a file made there 0660 is the reader's to read.
    const int made = open((project / "probe").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
    ASSERT_GE(made, 0);
    close(made);
    ASSERT_EQ(readBy({"probe"}), "probe: read\n");
    ASSERT_EQ(0, unlink((project / "probe").c_str()));

    Managed<FileSystem> native(NativeFileSystem::Create((scratch.Root() + "project").c_str()));
    native->SaveFiles(Pair, 2);
    const std::string alonePath = (project / "c.txt").string();
    const FileContents alone = {alonePath.c_str(), "new c", 5};
    SaveNativeFiles(&alone, 1);

    EXPECT_EQ(ReadAll(project / "a.xml"), "new a");
    EXPECT_EQ(ReadAll(project / "b.bin"), "new b");
    EXPECT_EQ(ReadAll(project / "c.txt"), "new c");
    for (const char* name : {"a.xml", "b.bin", "c.txt"})
    {
        struct stat status = {};
        EXPECT_EQ(0, stat((project / name).c_str(), &status));
        EXPECT_EQ(status.st_mode & 07777, 0660u) << name;
        EXPECT_EQ(Attribute(project / name, "system.posix_acl_access"), "none") << name;
    }
    EXPECT_EQ(readBy({"a.xml", "b.bin", "c.txt"}),
              "a.xml: Permission denied\nb.bin: Permission denied\nc.txt: Permission denied\n");
    EXPECT_EQ(NamesIn(project), (std::set<std::string>{"a.xml", "b.bin", "c.txt"}));
}

// Every file a save makes beside an old one, new bytes or a copy of the old ones, is made private by the
// open that makes it: a reader who opens it before its mode is given would keep reading what is written.
// A pair replaced, a pair whose old files are kept aside by copies (no second name can be made), a file
// written in place over a copy (it has a second name), a file alone. A copy is made as a new file is,
// and named a copy once it is whole.
TEST(SaveGuardsTest, EveryFileBesideAnOldOneIsMadePrivate)
{
    struct Case
    {
        const char* name;
        // Makes the old files in the folder and saves, with what it arms.
        std::function<void(const fs::path& folder)> save;
        // The files the case makes beside the old ones: new files and copies.
        int made;
    };
    auto pair = [](const fs::path& folder)
    {
        WriteAll(folder / "a.xml", "old a");
        WriteAll(folder / "b.bin", "old b");
        Managed<FileSystem> native(NativeFileSystem::Create((folder.string() + "/").c_str()));
        native->SaveFiles(Pair, 2);
    };
    const Case cases[] = {
        {"a pair replaced", pair, 2},
        {"a pair kept aside by copies",
         [&](const fs::path& folder)
         {
             Fault noSecondNames(SystemCall::Linkat, PathsLike(folder.string() + "/*.old-*"), EPERM,
                                 Fault::Always);
             pair(folder);
             EXPECT_GT(noSecondNames.Taken(), 0);
         },
         4},
        {"a file with a second name",
         [](const fs::path& folder)
         {
             WriteAll(folder / "b.bin", "old b");
             fs::create_hard_link(folder / "b.bin", folder / "second");
             const std::string path = (folder / "b.bin").string();
             const FileContents file = {path.c_str(), NewBytes.data(), (int)NewBytes.size()};
             SaveNativeFiles(&file, 1);
         },
         1},
        {"a file alone",
         [](const fs::path& folder)
         {
             WriteAll(folder / "b.bin", "old b");
             const std::string path = (folder / "b.bin").string();
             const FileContents file = {path.c_str(), NewBytes.data(), (int)NewBytes.size()};
             SaveNativeFiles(&file, 1);
         },
         1},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ScratchFolder scratch;
        KorvanTest::CreationRecorder recorder(scratch.Root() + "*");
        EXPECT_EQ(MessageOf([&] { test.save(scratch.path); }), KorvanTest::NoException);
        int beside = 0;
        for (const KorvanTest::Creation& made : recorder.Creations())
        {
            if (fnmatch("*.part-*", made.path.c_str(), 0) != 0 &&
                fnmatch("*.old-*", made.path.c_str(), 0) != 0)
                continue;
            EXPECT_EQ(Octal(made.mode), "0600") << made.path;
            ++beside;
        }
        EXPECT_EQ(beside, test.made);
    }
}

// A file with a user attribute, in a folder whose default access control list the new file must lose
// again, saved while the attribute cannot be set or the list not taken off. "Not supported" is no failure:
// no other file can be what this one is, so it is written in place. Any other reason is the save's
// failure, with the old file as it was.
TEST(SaveGuardsTest, AnAttributeThatCannotBeCopiedTurnsTheSaveInPlaceAndAnyOtherReasonFailsIt)
{
    struct Case
    {
        SystemCall call;
        int error;
        // The reason the save fails with; none where it saves in place.
        const char* reason;
    };
    const Case cases[] = {
        {SystemCall::Fsetxattr, EOPNOTSUPP, nullptr},
        {SystemCall::Fsetxattr, ENOSYS, nullptr},
        {SystemCall::Fsetxattr, ENOSPC, "No space left on device"},
        {SystemCall::Fsetxattr, EDQUOT, "Disk quota exceeded"},
        {SystemCall::Fsetxattr, EIO, "Input/output error"},
        {SystemCall::Fremovexattr, EOPNOTSUPP, nullptr},
        {SystemCall::Fremovexattr, EIO, "Input/output error"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.call == SystemCall::Fsetxattr ? "fsetxattr " : "fremovexattr ") +
                     std::strerror(test.error));
        ScratchFolder scratch;
        const fs::path path = scratch.path / "data.bin";
        WriteAll(path, "old bytes");
        const std::string list = ReadableBy(5005);
        if (setxattr(path.c_str(), "user.origin", "studio", 6, 0) != 0 ||
            setxattr(scratch.path.c_str(), "system.posix_acl_default", list.data(), list.size(), 0) != 0)
            GTEST_SKIP()
                << "the scratch folder's file system keeps no user attributes or access control lists: "
                << std::strerror(errno);
        const ino_t old = KorvanTest::StatusOf(path).st_ino;
        const FileContents file = {path.c_str(), NewBytes.data(), (int)NewBytes.size()};
        std::string message;
        {
            Fault fault(test.call, PathsLike(path.string() + ".part-*"), test.error);
            message = MessageOf([&] { SaveNativeFiles(&file, 1); });
            EXPECT_EQ(fault.Taken(), 1);
        }
        if (test.reason)
        {
            EXPECT_EQ(message, "Could not save " + path.string() + ": " + test.reason);
            EXPECT_EQ(ReadAll(path), "old bytes");
        }
        else
        {
            EXPECT_EQ(message, KorvanTest::NoException);
            EXPECT_EQ(ReadAll(path), NewBytes);
        }
        EXPECT_EQ(KorvanTest::StatusOf(path).st_ino, old) << "written in place or not at all";
        EXPECT_EQ(Attribute(path, "user.origin"), "studio");
        EXPECT_EQ(Attribute(path, "system.posix_acl_access"), "none");
        EXPECT_EQ(NamesIn(scratch.path), std::set<std::string>{"data.bin"});
    }
}
