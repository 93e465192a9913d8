// The faults that tests arm on the stand-in's system calls (tests/SystemCallFaults.h): each call fails as
// armed on the paths named and only there, is made as always once the fault is spent or gone, and the modes
// files are made with are kept; arming while other threads write hits none of them.
#include "tests/SystemCallFaults.h"
#include "compat/win32/windows.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using KorvanTest::Fault;
using KorvanTest::PathsLike;
using KorvanTest::SystemCall;

class SystemCallFaultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/korvan-faults-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        root = folder + "/";
    }
    void TearDown() override { fs::remove_all(folder); }

    void Write(const std::string& path, const std::string& bytes) const
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string folder, root;
};

// One call of a kind on files of the folder, which can be made again as often as asked: its answer and the
// error it set.
struct CallCase
{
    SystemCall call;
    const char* name;
    std::function<int(const std::string& root)> make;
};

// The call on a file of the path, opened for it and made if it is not there.
int CallOnFile(const std::string& path, SystemCall call)
{
    const int file = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
    if (file < 0)
        return -2;
    int answer = 0;
    switch (call)
    {
    case SystemCall::Write:
        answer = (int)::write(file, "x", 1);
        break;
    case SystemCall::Fsync:
        answer = ::fsync(file);
        break;
    case SystemCall::Fsetxattr:
        answer = ::fsetxattr(file, "user.test", "v", 1, 0);
        break;
    default:
        answer = ::fremovexattr(file, "user.test");
        break;
    }
    const int error = errno;
    ::close(file);
    errno = error;
    return answer;
}

const CallCase CallCases[] = {
    {SystemCall::Open, "open",
     [](const std::string& root)
     {
         const int file = ::open((root + "made").c_str(), O_WRONLY | O_CREAT, 0600);
         if (file >= 0)
             ::close(file);
         return file;
     }},
    {SystemCall::Write, "write",
     [](const std::string& root) { return CallOnFile(root + "file", SystemCall::Write); }},
    {SystemCall::Fsync, "fsync",
     [](const std::string& root) { return CallOnFile(root + "file", SystemCall::Fsync); }},
    {SystemCall::Fsetxattr, "fsetxattr",
     [](const std::string& root) { return CallOnFile(root + "file", SystemCall::Fsetxattr); }},
    {SystemCall::Fremovexattr, "fremovexattr",
     [](const std::string& root)
     {
         // There is an attribute to remove each time.
         setxattr((root + "file").c_str(), "user.test", "v", 1, 0);
         return CallOnFile(root + "file", SystemCall::Fremovexattr);
     }},
    {SystemCall::Unlink, "unlink",
     [](const std::string& root)
     {
         std::ofstream(root + "gone");
         return ::unlink((root + "gone").c_str());
     }},
    {SystemCall::Rename, "rename",
     [](const std::string& root)
     {
         std::ofstream(root + "from");
         return ::rename((root + "from").c_str(), (root + "to").c_str());
     }},
    {SystemCall::Renameat2, "renameat2",
     [](const std::string& root)
     {
         // Relative to the folder's descriptor, matched all the same by the whole path.
         std::ofstream(root + "from");
         const int at = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
         const int answer = ::renameat2(at, "from", at, "to", 0);
         const int error = errno;
         ::close(at);
         errno = error;
         return answer;
     }},
    {SystemCall::Link, "link",
     [](const std::string& root)
     {
         std::ofstream(root + "from");
         std::remove((root + "second").c_str());
         return ::link((root + "from").c_str(), (root + "second").c_str());
     }},
    {SystemCall::Linkat, "linkat",
     [](const std::string& root)
     {
         std::ofstream(root + "from");
         std::remove((root + "second").c_str());
         return ::linkat(AT_FDCWD, (root + "from").c_str(), AT_FDCWD, (root + "second").c_str(), 0);
     }},
};

// Armed on the folder's files, the next call fails with the fault's error, the one after it is made; armed
// on other files, every call is made.
TEST_F(SystemCallFaultsTest, EachCallFailsWhereItIsArmedOnlyAndAsOftenAsArmed)
{
    if (setxattr(folder.c_str(), "user.probe", "v", 1, 0) != 0)
        GTEST_SKIP() << "the folder's file system keeps no user attributes: " << std::strerror(errno);
    for (const CallCase& test : CallCases)
    {
        SCOPED_TRACE(test.name);
        {
            Fault elsewhere(test.call, PathsLike("/nowhere/*"), EXDEV, Fault::Always);
            EXPECT_NE(test.make(root), -1) << std::strerror(errno);
            EXPECT_EQ(elsewhere.Taken(), 0);
        }
        {
            Fault fault(test.call, PathsLike(root + "*"), EXDEV);
            errno = 0;
            EXPECT_EQ(test.make(root), -1);
            EXPECT_EQ(errno, EXDEV);
            EXPECT_EQ(fault.Taken(), 1);
            EXPECT_NE(test.make(root), -1) << "once spent: " << std::strerror(errno);
            EXPECT_EQ(fault.Taken(), 1);
        }
        {
            Fault always(test.call, PathsLike(root + "*"), EXDEV, Fault::Always);
            EXPECT_EQ(test.make(root), -1);
            EXPECT_EQ(test.make(root), -1);
            EXPECT_EQ(always.Taken(), 2);
        }
        EXPECT_NE(test.make(root), -1) << "disarmed: " << std::strerror(errno);
    }
}

// The stand-in's calls meet the faults: a write that takes no byte, a full disk, a folder's fsync that
// fails; a fault on folders leaves the files in them alone.
TEST_F(SystemCallFaultsTest, TheStandInsCallsMeetThem)
{
    HANDLE file = CreateFileA((root + "file").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    {
        Fault full(SystemCall::Write, PathsLike(root + "file"), ENOSPC);
        EXPECT_FALSE(WriteFile(file, "abc", 3, &written, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    }
    {
        Fault nothing(SystemCall::Write, PathsLike(root + "file"), Fault::TakesNothing);
        const int descriptor = ::open((root + "file").c_str(), O_WRONLY);
        EXPECT_EQ(::write(descriptor, "abc", 3), 0);
        EXPECT_EQ(nothing.Taken(), 1);
        ::close(descriptor);
    }
    {
        Fault folderSync(SystemCall::Fsync, KorvanTest::FoldersLike(folder + "*"), EIO, Fault::Always);
        EXPECT_TRUE(FlushFileBuffers(file)) << "a file in the folder is no folder";
        EXPECT_EQ(folderSync.Taken(), 0);
        Write(root + "from", "moved");
        EXPECT_FALSE(MoveFileExA((root + "from").c_str(), (root + "to").c_str(), MOVEFILE_WRITE_THROUGH));
        EXPECT_EQ(GetLastError(), APPLICATION_ERROR_MASK | EIO);
        EXPECT_EQ(folderSync.Taken(), 1);
    }
    EXPECT_TRUE(WriteFile(file, "abc", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    EXPECT_TRUE(CloseHandle(file));
}

// The modes files are asked to be made with, whole paths, and whether they were made.
TEST_F(SystemCallFaultsTest, TheModesFilesAreMadeWithAreKept)
{
    KorvanTest::CreationRecorder recorder(root + "*");
    for (DWORD flags : {(DWORD)FILE_ATTRIBUTE_NORMAL, (DWORD)FILE_ATTRIBUTE_TEMPORARY})
    {
        const std::string name = root + (flags == FILE_ATTRIBUTE_NORMAL ? "normal" : "temporary");
        HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, flags, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(CloseHandle(file));
    }
    EXPECT_EQ(CreateFileA((root + "normal").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    // Opening what is there makes nothing; nor is a file elsewhere kept.
    HANDLE opened = CreateFileA((root + "normal").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_TRUE(CloseHandle(opened));
    const int elsewhere = ::open("/tmp", O_RDWR | O_TMPFILE, 0644);
    if (elsewhere >= 0)
        ::close(elsewhere);

    const std::vector<KorvanTest::Creation> seen = recorder.Creations();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].path, root + "normal");
    EXPECT_EQ(seen[0].mode, 0666u);
    EXPECT_TRUE(seen[0].made);
    EXPECT_EQ(seen[1].path, root + "temporary");
    EXPECT_EQ(seen[1].mode, 0600u);
    EXPECT_NE(seen[1].flags & O_EXCL, 0);
    EXPECT_EQ(seen[2].path, root + "normal");
    EXPECT_FALSE(seen[2].made);
}

// Threads that write their own files while faults on another file are armed and disarmed over and over:
// none of their writes fails, and every armed fault takes its call.
TEST_F(SystemCallFaultsTest, ArmingWhileOtherThreadsWriteHitsNoneOfThem)
{
    std::atomic<bool> stop{false};
    std::atomic<int> failed{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back(
            [&, t]
            {
                const int file =
                    ::open((root + "writer" + std::to_string(t)).c_str(), O_WRONLY | O_CREAT, 0600);
                while (!stop.load())
                    if (::write(file, "x", 1) != 1 || ::fsync(file) != 0)
                        failed.fetch_add(1);
                ::close(file);
            });
    const int target = ::open((root + "target").c_str(), O_WRONLY | O_CREAT, 0600);
    int refused = 0;
    for (int round = 0; round < 2000; ++round)
    {
        Fault fault(SystemCall::Write, PathsLike(root + "target"), ENOSPC);
        Fault sync(SystemCall::Fsync, PathsLike(root + "target"), EIO);
        refused += ::write(target, "x", 1) == -1 && errno == ENOSPC;
        refused += ::fsync(target) == -1 && errno == EIO;
    }
    stop.store(true);
    for (std::thread& writer : writers)
        writer.join();
    ::close(target);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(refused, 4000);
}

} // namespace
