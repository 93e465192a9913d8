// The file-size limit's signal ignored while the studio's loop and the launcher's save run: a write
// beyond the limit then fails with its error, where the signal would end the program.
#include "demos/quelfor/FileSizeSignal.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

// In a process of its own: limits its files to 16 bytes and writes 100 to a file, then ends with 0 when
// the write failed with "File too large".
void WriteBeyondTheLimit(bool ignored)
{
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("korvan-file-size-" + std::to_string(getpid()))).string();
    FILE* file = std::fopen(path.c_str(), "wb");
    const char bytes[100] = {};
    int error = 0;
    {
        std::unique_ptr<FileSizeSignalIgnored> signal(ignored ? new FileSizeSignalIgnored() : nullptr);
        if (std::fwrite(bytes, 1, sizeof bytes, file) != sizeof bytes || std::fflush(file) != 0)
            error = errno;
    }
    std::fclose(file);
    std::remove(path.c_str());
    _exit(error == EFBIG ? 0 : 1);
}

} // namespace

TEST(FileSizeSignalTest, WhileItIsIgnoredAWriteBeyondTheLimitFailsInsteadOfEndingTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(WriteBeyondTheLimit(true), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(WriteBeyondTheLimit(false), testing::KilledBySignal(SIGXFSZ), "");
}
