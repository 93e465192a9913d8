// The file calls a safe save makes: files made only where nothing stands (a link neither), written whole or
// failing with the reason, their type and final path; second names, moves and replacements; the texts of
// the codes they fail with.
#include "compat/win32/windows.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

    HANDLE device = OpenForWriting("/dev/null");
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
    char text[4];
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             ERROR_FILE_NOT_FOUND, 0, text, sizeof text, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(Text(0x0FFFFFFFu), "");
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
}
} // namespace
