// What a save clears beside a file before it saves, tried as the users of a shared folder and a hostile
// one would: only what a save of the file could have made and holds no one's data (a plain file of one name
// of the saver or of the file's owner at a name the save gives it, or a second name of the file itself), only
// while it holds the folder's lock, never beside a device, and never a file of the same save. Everything
// else at such a name stays: another user's file, a pipe, a device, a socket, a second name of a file
// elsewhere.
#include "korvan/io/SaveNativeFiles.h"
#include "tests/DeviceNode.h"
#include "tests/FolderContents.h"
#include "tests/OtherUser.h"
#include "tests/SystemCallFaults.h"
#include "tests/korvan/io/TestStreams.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::IO;
using KorvanTest::Fault;
using KorvanTest::FoldersLike;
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

namespace
{

const uid_t Author = 5001, Member = 5002, Stranger = 5003;
const gid_t Group = 5000;

std::string SaveAlone(const fs::path& file, const std::string& bytes)
{
    const std::string path = file.string();
    const FileContents contents = {path.c_str(), bytes.data(), (int)bytes.size()};
    return MessageOf([&] { SaveNativeFiles(&contents, 1); });
}

// A UNIX socket bound at the path and listening while it lives. A socket's path is short (108 bytes): it
// is bound in a folder of its own under /tmp and moved to the path.
class LiveSocket
{
public:
    explicit LiveSocket(const fs::path& at)
    {
        char folder[] = "/tmp/ks-XXXXXX";
        if (!mkdtemp(folder))
            return;
        const std::string bound = std::string(folder) + "/s";
        descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, bound.c_str(), sizeof address.sun_path - 1);
        live = descriptor >= 0 && bind(descriptor, (sockaddr*)&address, sizeof address) == 0 &&
               listen(descriptor, 1) == 0 && rename(bound.c_str(), at.c_str()) == 0;
        rmdir(folder);
    }
    ~LiveSocket()
    {
        if (descriptor >= 0)
            close(descriptor);
    }
    LiveSocket(const LiveSocket&) = delete;
    LiveSocket& operator=(const LiveSocket&) = delete;

    bool live = false;

private:
    int descriptor = -1;
};

} // namespace

// Beside a file that root saves: its own unfinished new file and one of the file's owner go; what is no plain
// file of one name (a pipe, a device, a live socket, a second name of a file elsewhere) and another user's
// private file stay, whatever they are named.
TEST(SaveLeftoversTest, OnlyPlainFilesOfOneNameOfTheSaverOrTheFilesOwnerAreCleared)
{
    ScratchFolder scratch;
    const fs::path project = scratch.path / "project";
    scratch.Write("project/f", "old f");
    scratch.Write("elsewhere/victim", "the victim's bytes");
    scratch.Write("project/f.part-m1ne00", "the saver's unfinished new f");
    std::set<std::string> staying;
    ASSERT_EQ(0, mkfifo((project / "f.part-p1pe00").c_str(), 0644));
    staying.insert("f.part-p1pe00");
    LiveSocket socket(project / "f.part-s0ck00");
    ASSERT_TRUE(socket.live);
    staying.insert("f.part-s0ck00");
    fs::create_hard_link(scratch.path / "elsewhere/victim", project / "f.part-l1nk00");
    staying.insert("f.part-l1nk00");
    std::string skipped;
    if (KorvanTest::MakeDeviceNode(project / "f.part-dev100", KorvanTest::Device::Null).empty())
        staying.insert("f.part-dev100");
    else
        skipped += " a device node;";
    if (OtherUser::Allowed())
    {
        // The file is the author's; a stranger's private file stays, the author's unfinished one goes.
        ASSERT_TRUE(GiveTo((project / "f").string(), Author, Group, 0664));
        scratch.Write("project/f.part-n0tes1", "a stranger's notes");
        ASSERT_TRUE(GiveTo((project / "f.part-n0tes1").string(), Stranger, Stranger, 0600));
        staying.insert("f.part-n0tes1");
        scratch.Write("project/f.part-0wner1", "the author's unfinished new f");
        ASSERT_TRUE(GiveTo((project / "f.part-0wner1").string(), Author, Group, 0600));
    }
    else
        skipped += " files of other users;";

    EXPECT_EQ(SaveAlone(project / "f", "new f"), NoException);
    EXPECT_EQ(ReadAll(project / "f"), "new f");
    std::set<std::string> expected = staying;
    expected.insert("f");
    EXPECT_EQ(NamesIn(project), expected);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(project / "f.part-p1pe00")));
    EXPECT_TRUE(fs::is_socket(fs::symlink_status(project / "f.part-s0ck00")));
    EXPECT_EQ(ReadAll(scratch.path / "elsewhere/victim"), "the victim's bytes");
    if (OtherUser::Allowed())
    {
        EXPECT_EQ(ReadAll(project / "f.part-n0tes1"), "a stranger's notes");
    }
    if (!skipped.empty())
        GTEST_SKIP() << "not tried here (taking other users' ids and making devices need root):" << skipped;
}

// A device is written where it is, and no save of it makes a name beside it: beside a device, or beside a
// link to one, nothing is cleared, not even a plain file of the saver's that beside a plain file would be
// an unfinished new one.
TEST(SaveLeftoversTest, NothingIsClearedBesideADevice)
{
    struct Case
    {
        const char* what;
        // Where the node of the null device is made; the path saved is project/f, a link to it elsewhere.
        const char* node;
    };
    const Case cases[] = {{"a device node", "project/f"}, {"a link to a device node", "devices/null"}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        ScratchFolder scratch;
        const fs::path project = scratch.path / "project", node = scratch.path / test.node;
        scratch.Write("project/f.part-abc123", "the saver's own file");
        fs::create_directories(node.parent_path());
        const std::string refusal = KorvanTest::MakeDeviceNode(node, KorvanTest::Device::Null);
        if (!refusal.empty())
            GTEST_SKIP() << refusal;
        if (node != project / "f")
            fs::create_symlink(node, project / "f");
        EXPECT_EQ(SaveAlone(project / "f", "new f"), NoException);
        EXPECT_EQ(NamesIn(project), (std::set<std::string>{"f", "f.part-abc123"}));
        EXPECT_EQ(ReadAll(project / "f.part-abc123"), "the saver's own file");
        EXPECT_TRUE(fs::is_character_file(fs::symlink_status(node)));
    }
}

// A folder shared by a group (2770), and a sticky one open to all (1777): a member's save, and root's,
// leave another user's private file at a name the save gives its own.
TEST(SaveLeftoversTest, AnotherUsersFileBesideIsLeftInASharedOrAStickyFolder)
{
    if (!OtherUser::Allowed())
        GTEST_SKIP() << "taking another user's ids needs root";
    struct Case
    {
        const char* what;
        mode_t folderMode;
        // Who saves: the member, or root.
        bool member;
    };
    const Case cases[] = {{"a member's save in the group's folder", 02770, true},
                          {"root's save in a sticky folder", 01777, false}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        ScratchFolder scratch;
        ASSERT_EQ(0, chmod(scratch.path.c_str(), 0755));
        const fs::path project = scratch.path / "project";
        scratch.Write("project/f", "old f");
        scratch.Write("project/f.part-n0tes1", "another member's notes");
        ASSERT_TRUE(GiveTo((project / "f").string(), Author, Group, 0664));
        ASSERT_TRUE(GiveTo((project / "f.part-n0tes1").string(), Stranger, Group, 0600));
        ASSERT_TRUE(GiveTo(project.string(), Author, Group, test.folderMode));
        const OtherUser member = {Member, Member, {Group}};
        const std::string message = test.member
                                        ? member.Run([&] { return SaveAlone(project / "f", "new f"); })
                                        : SaveAlone(project / "f", "new f");
        EXPECT_EQ(message, NoException);
        EXPECT_EQ(ReadAll(project / "f"), "new f");
        EXPECT_EQ(NamesIn(project), (std::set<std::string>{"f", "f.part-n0tes1"}));
        EXPECT_EQ(ReadAll(project / "f.part-n0tes1"), "another member's notes");
    }
}

// The names of one save are never its leftovers: saving a and a.part-abc123 together, the second is no
// unfinished new a. The second move failing, both are put back as they were.
TEST(SaveLeftoversTest, AFileOfTheSameSaveIsNeverCleared)
{
    ScratchFolder scratch;
    const fs::path project = scratch.path / "project";
    scratch.Write("project/a", "old a");
    scratch.Write("project/a.part-abc123", "old second");
    const std::string a = (project / "a").string(), second = (project / "a.part-abc123").string();
    const FileContents pair[] = {{a.c_str(), "new a", 5}, {second.c_str(), "new second", 10}};
    {
        Fault failing(SystemCall::Rename, PathsLike(second + ".part-*"), EIO);
        EXPECT_EQ(MessageOf([&] { SaveNativeFiles(pair, 2); }),
                  "Could not save " + second + ": Input/output error");
        EXPECT_EQ(failing.Taken(), 1);
    }
    EXPECT_EQ(ReadAll(project / "a"), "old a");
    EXPECT_EQ(ReadAll(project / "a.part-abc123"), "old second");
    EXPECT_EQ(NamesIn(project), (std::set<std::string>{"a", "a.part-abc123"}));
    EXPECT_EQ(MessageOf([&] { SaveNativeFiles(pair, 2); }), NoException);
    EXPECT_EQ(ReadAll(project / "a"), "new a");
    EXPECT_EQ(ReadAll(project / "a.part-abc123"), "new second");
}

// A name of the suffix alone (.part-XXXXXX, .old-XXXXXX) is no leftover of a save: the path "" names no
// file and is refused, as a file that is not there, before anything beside it is looked at; a long name
// that is no UTF-8 is shortened as a name is, never to nothing, so that only its own leftover goes.
TEST(SaveLeftoversTest, ANameOfTheSuffixAloneIsNoLeftover)
{
    ScratchFolder scratch;
    const fs::path project = scratch.path / "project";
    fs::create_directories(project);
    scratch.Write("project/.part-abc123", "a hidden file of the user's");
    scratch.Write("project/.old-abc123", "another");
    EXPECT_EQ(OtherUser::InChildProcess([&] { return chdir(project.c_str()) == 0; },
                                        [&] { return SaveAlone("", "x"); }),
              "Could not save : No such file or directory");
    EXPECT_EQ(NamesIn(project), (std::set<std::string>{".part-abc123", ".old-abc123"}));

    const std::string name(250, '\x80');
    scratch.Write("project/" + name, "old");
    scratch.Write("project/" + name.substr(0, 243) + ".part-abc123", "an unfinished new file");
    EXPECT_EQ(SaveAlone(project / name, "new"), NoException);
    EXPECT_EQ(ReadAll(project / name), "new");
    EXPECT_EQ(NamesIn(project), (std::set<std::string>{".part-abc123", ".old-abc123", name}));
    EXPECT_EQ(ReadAll(project / ".part-abc123"), "a hidden file of the user's");
}

// A file system without locks (flock answering "No locks available"): the save runs unlocked, and with no
// lock to keep other saves out it clears nothing, since a name of the pattern may be another save's in
// flight.
TEST(SaveLeftoversTest, NothingIsClearedWithoutTheFoldersLock)
{
    ScratchFolder scratch;
    const fs::path project = scratch.path / "project";
    scratch.Write("project/f", "old f");
    scratch.Write("project/f.part-abc123", "another save's new f");
    fs::create_hard_link(project / "f", project / "f.old-abc123");
    {
        Fault noLocks(SystemCall::Flock, FoldersLike(project.string()), ENOLCK, Fault::Always);
        EXPECT_EQ(SaveAlone(project / "f", "new f"), NoException);
        EXPECT_GT(noLocks.Taken(), 0);
    }
    EXPECT_EQ(ReadAll(project / "f"), "new f");
    EXPECT_EQ(ReadAll(project / "f.part-abc123"), "another save's new f");
    EXPECT_EQ(NamesIn(project), (std::set<std::string>{"f", "f.part-abc123", "f.old-abc123"}));
}

// Names of 244 to 255 bytes, whose second name a save cut off before its move left (NAME shortened to 244
// bytes, then .old-XXXXXX): cleared as a shorter name's is, so that the file is replaced in one step, not
// taken for a shared one and written in place ever after.
TEST(SaveLeftoversTest, ASecondNameOfALongNameIsCleared)
{
    for (size_t length : {244, 250, 255})
    {
        SCOPED_TRACE(length);
        ScratchFolder scratch;
        const std::string name(length, 'n');
        const fs::path file = scratch.path / name;
        scratch.Write(name, "old");
        fs::create_hard_link(file, scratch.path / (name.substr(0, 244) + ".old-k1ll3d"));
        const ino_t before = KorvanTest::StatusOf(file).st_ino;
        EXPECT_EQ(SaveAlone(file, "new"), NoException);
        EXPECT_EQ(ReadAll(file), "new");
        EXPECT_EQ(NamesIn(scratch.path), std::set<std::string>{name});
        EXPECT_NE(KorvanTest::StatusOf(file).st_ino, before) << "written in place";
    }
}

// A pair saved into a folder of other files, some named nearly like the names beside the pair: the folder
// is listed once for both files, nothing is asked of a file whose name cannot be one beside a file, the
// leftovers of both files are cleared and every other file stays.
TEST(SaveLeftoversTest, TheFolderIsListedOnceAndOnlyNamesBesideAFileAreLookedAt)
{
    ScratchFolder scratch;
    const fs::path project = scratch.path / "project";
    // Never looked at, and one that is the shape of a name beside another file, which stays all the same.
    const std::set<std::string> unlooked = {
        "take0001.wav",       "take0002.wav", "a.xml.part-abcdefg", "a.xml.part-abcde",
        "a.xml.parts_abcdef", "a.xml.backup", "b.bin.old",          "b.bin~"};
    std::set<std::string> others = unlooked;
    others.insert("xa.xml.part-abcdef");
    for (const std::string& other : others)
        scratch.Write("project/" + other, "someone's " + other);
    scratch.Write("project/a.xml", "old a");
    scratch.Write("project/b.bin", "old b");
    scratch.Write("project/a.xml.part-k3x9q0", "cut a");
    scratch.Write("project/b.bin.part-0zz7ab", "cut b");
    const std::string a = (project / "a.xml").string(), b = (project / "b.bin").string();
    const FileContents pair[] = {{a.c_str(), "new a", 5}, {b.c_str(), "new b", 5}};
    {
        Fault listed(
            SystemCall::Open, PathsLike(project.string() + "/."), [] {}, 0, Fault::Always);
        std::vector<std::unique_ptr<Fault>> looked;
        for (const std::string& other : unlooked)
            looked.push_back(std::make_unique<Fault>(
                SystemCall::Statx, PathsLike((project / other).string()), [] {}, 0, Fault::Always));
        EXPECT_EQ(MessageOf([&] { SaveNativeFiles(pair, 2); }), NoException);
        EXPECT_EQ(listed.Taken(), 1);
        int at = 0;
        for (const std::string& other : unlooked)
            EXPECT_EQ(looked[at++]->Taken(), 0) << other;
    }
    std::set<std::string> expected = others;
    expected.insert({"a.xml", "b.bin"});
    EXPECT_EQ(NamesIn(project), expected);
    for (const std::string& other : others)
        EXPECT_EQ(ReadAll(project / other), "someone's " + other);
    EXPECT_EQ(ReadAll(project / "a.xml"), "new a");
    EXPECT_EQ(ReadAll(project / "b.bin"), "new b");
}
