// The file calls a safe save makes: files made only where nothing stands (a link neither), written whole or
// failing with the reason, their type and final path; second names, moves and replacements; the texts of
// the codes they fail with.
#include "compat/win32/aclapi.h"
#include "compat/win32/windows.h"
#include "tests/DeviceNode.h"
#include "tests/OtherUser.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

namespace
{
namespace fs = std::filesystem;

class FileObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/korvan-files-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = std::string(name) + "/";
    }
    void TearDown() override { fs::remove_all(root); }

    std::string At(const char* name) const { return root + name; }
    void Write(const char* name, const std::string& bytes) const
    {
        std::ofstream(At(name), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    HANDLE Create(const std::string& path) const
    {
        return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    }
    HANDLE OpenForWriting(const std::string& path) const
    {
        return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    std::string Text(DWORD code) const
    {
        char text[256];
        const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                            nullptr, code, 0, text, sizeof text, nullptr);
        return std::string(text, length);
    }

    std::string root;
};

TEST_F(FileObjectTest, ANewFileIsMadeOnlyWhereNothingStandsAndWrittenWhole)
{
    HANDLE file = Create(At("new"));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "abc", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_EQ(GetFileType(file), FILE_TYPE_DISK);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(Read(At("new")), "abc");
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // A file, a link (dangling or not) or a folder at the name: nothing is made, followed or written.
    Write("target", "kept");
    fs::create_symlink(At("target"), At("link"));
    fs::create_symlink(At("nowhere"), At("dangling"));
    fs::create_directory(At("folder"));
    for (const char* taken : {"new", "link", "dangling", "folder"})
    {
        EXPECT_EQ(Create(At(taken)), INVALID_HANDLE_VALUE) << taken;
        EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS) << taken;
    }
    EXPECT_EQ(Read(At("target")), "kept");
    EXPECT_FALSE(fs::exists(At("nowhere")));

    // Opening what is there follows the link to its file; what is not there, or cannot be written,
    // says so.
    HANDLE linked = OpenForWriting(At("link"));
    ASSERT_NE(linked, INVALID_HANDLE_VALUE);
    char path[4096];
    const DWORD length = GetFinalPathNameByHandleA(linked, path, sizeof path, FILE_NAME_NORMALIZED);
    EXPECT_EQ(std::string(path, length), fs::canonical(At("target")).string());
    EXPECT_EQ(GetFinalPathNameByHandleA(linked, path, 3, FILE_NAME_NORMALIZED), length + 1)
        << "the size needed";
    EXPECT_TRUE(CloseHandle(linked));
    EXPECT_EQ(OpenForWriting(At("none")), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(OpenForWriting(At("folder")), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Text(GetLastError()), "Is a directory");
    EXPECT_EQ(OpenForWriting(At("target/x")), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Text(GetLastError()), "Not a directory");

    // A device: a node of the null device in the test's own folder.
    const std::string noDevice = KorvanTest::MakeDeviceNode(At("null"), KorvanTest::Device::Null);
    if (!noDevice.empty())
        GTEST_SKIP() << noDevice;
    HANDLE device = OpenForWriting(At("null"));
    EXPECT_EQ(GetFileType(device), FILE_TYPE_CHAR);
    EXPECT_TRUE(CloseHandle(device));
}

// Bytes beyond a file-size limit: the write says how many reached the file and fails with the reason.
TEST_F(FileObjectTest, AWriteTheSystemRefusesSaysHowFarItGotAndWhy)
{
    void (*signal)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved, limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    limit = saved;
    limit.rlim_cur = 64;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
    {
        std::signal(SIGXFSZ, signal);
        GTEST_SKIP() << "no file-size limit could be set here";
    }
    HANDLE file = Create(At("limited"));
    const std::string bytes(100, 'x');
    DWORD written = 0;
    const BOOL done = WriteFile(file, bytes.data(), 100, &written, nullptr);
    const DWORD error = GetLastError();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, signal);
    EXPECT_FALSE(done);
    EXPECT_EQ(written, 64u);
    EXPECT_EQ(error, ERROR_FILE_TOO_LARGE);
    EXPECT_EQ(Text(error), "File too large");
    EXPECT_TRUE(CloseHandle(file));

    // With the signal at its default, as a program has it that never asked for anything else: the same
    // failure, and the process lives; so does a cut that would lengthen the file past the limit.
    const std::string answer = KorvanTest::OtherUser::InChildProcess(
        [&]
        {
            std::signal(SIGXFSZ, SIG_DFL);
            return setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        [&]
        {
            HANDLE file = Create(At("limited-default"));
            DWORD written = 0;
            const BOOL done = WriteFile(file, bytes.data(), 100, &written, nullptr);
            const DWORD error = GetLastError();
            const BOOL cut = SetFilePointer(file, 200, nullptr, FILE_BEGIN) == 200 && SetEndOfFile(file);
            const DWORD cutError = GetLastError();
            CloseHandle(file);
            return std::string(done ? "written" : Text(error)) + ", " + std::to_string(written) + ", " +
                   (cut ? "cut" : Text(cutError));
        });
    EXPECT_EQ(answer, "File too large, 64, File too large");
}

TEST_F(FileObjectTest, NamesAreAddedMovedAndReplacedWithoutTakingAnyoneElses)
{
    Write("old", "old");
    Write("other", "other's");
    EXPECT_TRUE(CreateHardLinkA(At("second").c_str(), At("old").c_str(), nullptr));
    EXPECT_EQ(Read(At("second")), "old");
    EXPECT_FALSE(CreateHardLinkA(At("other").c_str(), At("old").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    // A move onto a taken name replaces it only when asked to.
    Write("new", "new");
    EXPECT_FALSE(MoveFileExA(At("new").c_str(), At("other").c_str(), MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(Read(At("other")), "other's");
    EXPECT_TRUE(MoveFileExA(At("new").c_str(), At("moved").c_str(), MOVEFILE_WRITE_THROUGH));
    EXPECT_TRUE(MoveFileExA(At("moved").c_str(), At("other").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Read(At("other")), "new");
    EXPECT_FALSE(fs::exists(At("moved")));

    // A move onto a link replaces the link, not the file it leads to.
    fs::create_directory(At("kept"));
    Write("kept/private", "old private");
    fs::create_symlink(At("kept/private"), At("link"));
    Write("replacement", "new");
    EXPECT_TRUE(MoveFileExA(At("replacement").c_str(), At("link").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(fs::is_symlink(At("link")));
    EXPECT_EQ(Read(At("link")), "new");
    EXPECT_EQ(Read(At("kept/private")), "old private");
    fs::remove(At("link"));
    fs::create_symlink(At("kept/private"), At("link"));

    EXPECT_TRUE(DeleteFileA(At("link").c_str()));
    EXPECT_EQ(Read(At("kept/private")), "old private") << "the link goes, not its file";
    EXPECT_FALSE(DeleteFileA(At("link").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileObjectTest, EveryCodeOfTheSystemHasItsText)
{
    EXPECT_EQ(Text(ERROR_FILE_NOT_FOUND), "No such file or directory");
    EXPECT_EQ(Text(ERROR_DISK_FULL), "No space left on device");
    EXPECT_EQ(Text(ERROR_WRITE_PROTECT), "Read-only file system");
    EXPECT_EQ(Text(ERROR_BUSY), "Device or resource busy");
    EXPECT_EQ(Text(ERROR_ACCESS_DENIED), "Permission denied");
    // A reason the platform has no code of its own for keeps its text.
    EXPECT_EQ(Text(APPLICATION_ERROR_MASK | EPERM), "Operation not permitted");
    EXPECT_EQ(Text(ERROR_PRIVILEGE_NOT_HELD), "Operation not permitted");
    EXPECT_EQ(Text(ERROR_LOCK_VIOLATION), "Resource temporarily unavailable");
    char text[4];
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             ERROR_FILE_NOT_FOUND, 0, text, sizeof text, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(Text(0x0FFFFFFFu), "");
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
}

// A file made like another one (its template) is private from its start and has the other's owner and
// group, permissions, access control list and user attributes once made, before anything is written; one
// that cannot have them is not made. A temporary file is private whatever the process gives new files.
TEST_F(FileObjectTest, AFileMadeLikeAnotherIsPrivateAndHasItsOwnerPermissionsAndAttributes)
{
    Write("old", "old");
    Write("private", "private");
    ASSERT_EQ(chmod(At("old").c_str(), 0640), 0);
    ASSERT_EQ(chmod(At("private").c_str(), 0600), 0);
    // Read and write for the owner, read for user 4242 and the group, nothing for others; and an attribute.
    const unsigned char list[] = {2,    0,    0,    0,    1,    0,    6,    0,    0xFF, 0xFF, 0xFF,
                                  0xFF, 2,    0,    4,    0,    0x92, 0x10, 0,    0,    4,    0,
                                  4,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0,    4,    0,    0xFF,
                                  0xFF, 0xFF, 0xFF, 0x20, 0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF};
    const bool attributes =
        setxattr(At("old").c_str(), "system.posix_acl_access", list, sizeof list, 0) == 0 &&
        setxattr(At("old").c_str(), "user.origin", "studio", 6, 0) == 0;
    const bool privileged = geteuid() == 0;
    if (privileged)
    {
        ASSERT_EQ(chown(At("old").c_str(), 4242, 4243), 0);
    }
    auto open = [&](const char* name)
    {
        return CreateFileA(At(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE old = open("old"), secret = open("private");
    ASSERT_NE(old, INVALID_HANDLE_VALUE);
    const mode_t mask = umask(0);
    HANDLE made =
        CreateFileA(At("made").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, old);
    HANDLE madePrivate = CreateFileA(At("made private").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, secret);
    HANDLE temporary = CreateFileA(At("temporary").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_TEMPORARY, nullptr);
    umask(mask);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    ASSERT_NE(madePrivate, INVALID_HANDLE_VALUE);
    ASSERT_NE(temporary, INVALID_HANDLE_VALUE);
    struct stat was, is;
    ASSERT_EQ(stat(At("old").c_str(), &was), 0);
    ASSERT_EQ(stat(At("made").c_str(), &is), 0);
    EXPECT_EQ(is.st_mode & 07777, 0640u);
    EXPECT_EQ(is.st_uid, was.st_uid);
    EXPECT_EQ(is.st_gid, was.st_gid);
    ASSERT_EQ(stat(At("made private").c_str(), &is), 0);
    EXPECT_EQ(is.st_mode & 07777, 0600u);
    ASSERT_EQ(stat(At("temporary").c_str(), &is), 0);
    EXPECT_EQ(is.st_mode & 07777, 0600u);
    if (attributes)
    {
        char value[256];
        const ssize_t length = getxattr(At("made").c_str(), "system.posix_acl_access", value, sizeof value);
        EXPECT_EQ(std::string(value, length > 0 ? (size_t)length : 0u),
                  std::string((const char*)list, sizeof list));
        EXPECT_EQ(getxattr(At("made").c_str(), "user.origin", value, sizeof value), 6);
    }
    CloseHandle(made);
    CloseHandle(madePrivate);
    CloseHandle(temporary);

    // Another user: the private file is not to be read, and a file of someone else's cannot be made like
    // it, so that nothing is made.
    if (privileged)
    {
        // The stranger may make files in the folder.
        ASSERT_EQ(chmod(root.c_str(), 0777), 0);
        const KorvanTest::OtherUser stranger = {5003, 5003, {}};
        EXPECT_EQ(stranger.Run(
                      [&]
                      {
                          std::string answer =
                              ::open(At("made private").c_str(), O_RDONLY) < 0 ? "refused" : "read";
                          HANDLE like = CreateFileA(At("like").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                    FILE_ATTRIBUTE_NORMAL, old);
                          answer += like == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PRIVILEGE_NOT_HELD
                                        ? " not made"
                                        : " made";
                          return answer;
                      }),
                  "refused not made");
        EXPECT_FALSE(fs::exists(At("like")));
    }
    CloseHandle(old);
    CloseHandle(secret);
    if (!attributes)
        GTEST_SKIP() << "this file system keeps no access control lists or user attributes";
    if (!privileged)
        GTEST_SKIP() << "no other owner or user tried here (that needs root)";
}

// Opening a pipe for writing does not wait for a reader: without one it fails at once with the reason;
// with one it is a pipe, written as usual. Tried in a child process that an alarm ends if it waits.
TEST_F(FileObjectTest, OpeningAPipeNeverWaitsForItsReader)
{
    ASSERT_EQ(mkfifo(At("pipe").c_str(), 0600), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        alarm(60);
        HANDLE pipe = OpenForWriting(At("pipe"));
        _exit(pipe == INVALID_HANDLE_VALUE && Text(GetLastError()) == "No such device or address" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "the open waited for a reader" : "the open did not fail with its reason");

    const int reader = ::open(At("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    HANDLE pipe = OpenForWriting(At("pipe"));
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(pipe), FILE_TYPE_PIPE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(pipe, "bytes", 5, &written, nullptr));
    EXPECT_TRUE(CloseHandle(pipe));
    char read[8] = {};
    EXPECT_EQ(::read(reader, read, sizeof read), 5);
    EXPECT_EQ(std::string(read), "bytes");
    close(reader);
}

// What a save asks of files and folders: reading back, cutting, who a file is and how many names it has,
// what stands at a name, and the lock that keeps two saves of a folder apart.
TEST_F(FileObjectTest, FilesAreReadCutToldApartAndLocked)
{
    HANDLE file = CreateFileA(At("file").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(file, "abcdef", 6, &done, nullptr));
    EXPECT_EQ(SetFilePointer(file, 2, nullptr, FILE_BEGIN), 2u);
    char bytes[8] = {};
    EXPECT_TRUE(ReadFile(file, bytes, sizeof bytes, &done, nullptr));
    EXPECT_EQ(std::string(bytes, done), "cdef");
    EXPECT_TRUE(ReadFile(file, bytes, sizeof bytes, &done, nullptr));
    EXPECT_EQ(done, 0u) << "the end";
    EXPECT_EQ(SetFilePointer(file, 3, nullptr, FILE_BEGIN), 3u);
    EXPECT_TRUE(SetEndOfFile(file));
    EXPECT_EQ(Read(At("file")), "abc");

    EXPECT_TRUE(CreateHardLinkA(At("second").c_str(), At("file").c_str(), nullptr));
    HANDLE second = CreateFileA(At("second").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION one, other;
    ASSERT_TRUE(GetFileInformationByHandle(file, &one));
    ASSERT_TRUE(GetFileInformationByHandle(second, &other));
    EXPECT_EQ(one.nNumberOfLinks, 2u);
    EXPECT_EQ(one.nFileSizeLow, 3u);
    EXPECT_EQ(one.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
                one.nFileIndexLow == other.nFileIndexLow && one.nFileIndexHigh == other.nFileIndexHigh);
    CloseHandle(second);
    CloseHandle(file);

    fs::create_directory(At("folder"));
    fs::create_symlink(At("file"), At("link"));
    fs::create_symlink(At("nowhere"), At("dangling"));
    EXPECT_EQ(GetFileAttributesA(At("file").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesA(At("folder").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA(At("link").c_str()), FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(GetFileAttributesA(At("dangling").c_str()), FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(GetFileAttributesA(At("none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    auto openFolder = [&]
    {
        return CreateFileA(At("folder").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    };
    HANDLE first = openFolder(), later = openFolder();
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    ASSERT_NE(later, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(GetFileInformationByHandle(first, &one));
    EXPECT_EQ(one.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    OVERLAPPED whole = {};
    EXPECT_TRUE(LockFileEx(first, LOCKFILE_EXCLUSIVE_LOCK, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &whole));
    EXPECT_FALSE(LockFileEx(later, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 0xFFFFFFFFu,
                            0xFFFFFFFFu, &whole));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    EXPECT_TRUE(CloseHandle(first)) << "the lock goes with its handle";
    EXPECT_TRUE(LockFileEx(later, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 0xFFFFFFFFu,
                           0xFFFFFFFFu, &whole));
    HANDLE third = openFolder();
    EXPECT_TRUE(UnlockFileEx(later, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &whole));
    EXPECT_TRUE(LockFileEx(third, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 0xFFFFFFFFu,
                           0xFFFFFFFFu, &whole))
        << "given back, the lock is another's to take";
    CloseHandle(third);
    CloseHandle(later);
}

// A folder opened without FILE_SHARE_DELETE is held: renamed and a link to another folder put at its old
// path, the names of every call through that path are still its own, as on the platform, where no one
// could rename it. Once let go, or opened sharing deletion, the path is looked up anew.
TEST_F(FileObjectTest, ANameThroughAHeldFolderIsLookedUpInItWhereverItWasMoved)
{
    fs::create_directory(At("held"));
    fs::create_directory(At("victim"));
    Write("held/old", "the held folder's old file");
    Write("victim/old", "the victim's file");
    const std::string held = At("held");
    HANDLE folder = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(folder, INVALID_HANDLE_VALUE);
    fs::rename(At("held"), At("moved"));
    fs::create_directory_symlink(At("victim"), At("held"));

    HANDLE made = Create(held + "/new");
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(made, "new", 3, &written, nullptr));
    CloseHandle(made);
    EXPECT_TRUE(CreateHardLinkA((held + "/second").c_str(), (held + "/new").c_str(), nullptr));
    EXPECT_TRUE(MoveFileExA((held + "/second").c_str(), (held + "/old").c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(GetFileAttributesA((held + "/old").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(DeleteFileA((held + "/new").c_str()));
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((held + "/*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::set<std::string> names;
    do
        names.insert(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "old"}));
    EXPECT_EQ(Read(At("moved/old")), "new");
    EXPECT_EQ(Read(At("victim/old")), "the victim's file");
    EXPECT_FALSE(fs::exists(At("victim/new")));

    // Another thread that holds what the path leads to now has its calls made there, this one's here.
    HANDLE otherMade = INVALID_HANDLE_VALUE;
    std::thread other(
        [&]
        {
            HANDLE victim = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            otherMade = Create(held + "/other's");
            CloseHandle(otherMade);
            CloseHandle(victim);
        });
    other.join();
    EXPECT_NE(otherMade, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(fs::exists(At("victim/other's")));
    HANDLE mine = Create(held + "/mine");
    EXPECT_NE(mine, INVALID_HANDLE_VALUE);
    CloseHandle(mine);
    EXPECT_TRUE(fs::exists(At("moved/mine")));

    // Opened sharing deletion, a folder is not held; let go, nothing is.
    HANDLE shared = CreateFileA(At("moved").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(shared, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(folder));
    EXPECT_EQ(Read(held + "/old"), "the victim's file");
    EXPECT_EQ(GetFileAttributesA((At("moved") + "/old").c_str()), FILE_ATTRIBUTE_NORMAL);
    fs::rename(At("moved"), At("moved again"));
    EXPECT_EQ(GetFileAttributesA((At("moved") + "/old").c_str()), INVALID_FILE_ATTRIBUTES);
    CloseHandle(shared);
}

// A file's owner and this process's user, as security identifiers: equal for one user, told apart for two.
TEST_F(FileObjectTest, OwnersAreToldApartByTheirSecurityIdentifiers)
{
    Write("mine", "x");
    Write("theirs", "y");
    const bool others = KorvanTest::OtherUser::Allowed() && chown(At("theirs").c_str(), 5001, 5001) == 0;
    DWORD needed = 0;
    EXPECT_FALSE(GetTokenInformation(GetCurrentProcessToken(), TokenUser, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::string token(needed, '\0');
    ASSERT_TRUE(GetTokenInformation(GetCurrentProcessToken(), TokenUser, &token[0], needed, &needed));
    const PSID user = reinterpret_cast<TOKEN_USER*>(&token[0])->User.Sid;
    auto ownerOf = [&](const char* name, PSID& owner)
    {
        // A handle for asking alone, of what has the name.
        HANDLE file = CreateFileA(At(name).c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        EXPECT_EQ(GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                  nullptr, &descriptor),
                  ERROR_SUCCESS);
        CloseHandle(file);
        return descriptor;
    };
    PSID mine = nullptr, theirs = nullptr;
    PSECURITY_DESCRIPTOR first = ownerOf("mine", mine), second = ownerOf("theirs", theirs);
    EXPECT_TRUE(EqualSid(mine, user));
    if (others)
    {
        EXPECT_FALSE(EqualSid(theirs, user));
    }
    LocalFree(first);
    LocalFree(second);
    if (!others)
        GTEST_SKIP() << "giving a file to another user needs root";
}
} // namespace
