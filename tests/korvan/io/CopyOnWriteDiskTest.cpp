// The copy-on-write disk that the save's tests fill (CopyOnWriteDisk.h): mounted as btrfs, filled it takes
// no more, and it takes what was freed of it.
#include "tests/korvan/io/CopyOnWriteDisk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace
{

// Writes the bytes into a new file and makes them durable: "written", or the reason it could not.
std::string WriteAndSync(const std::filesystem::path& path, size_t size)
{
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0)
        return std::string("not made: ") + std::strerror(errno);
    const std::string bytes(size, 'x');
    size_t done = 0;
    int error = 0;
    while (done < size && !error)
    {
        const ssize_t wrote = write(file, bytes.data() + done, size - done);
        if (wrote > 0)
            done += (size_t)wrote;
        else if (wrote < 0 && errno != EINTR)
            error = errno;
    }
    if (!error && fsync(file) != 0)
        error = errno;
    close(file);
    return error ? std::strerror(error) : "written";
}

} // namespace

TEST(CopyOnWriteDiskTest, FilledItTakesNoMoreAndFreedItTakesWhatWasFreed)
{
    KorvanTest::CopyOnWriteDisk disk;
    if (!disk.Refusal().empty())
        GTEST_SKIP() << disk.Refusal();
    ASSERT_TRUE(disk.Mounted());
    struct statfs system;
    ASSERT_EQ(statfs(disk.Path().c_str(), &system), 0);
    EXPECT_EQ(system.f_type, (decltype(system.f_type))BTRFS_SUPER_MAGIC);

    ASSERT_TRUE(disk.Fill());
    EXPECT_EQ(WriteAndSync(disk.Path() / "more", 1 << 20), "No space left on device");
    ASSERT_TRUE(disk.Free(800));
    EXPECT_EQ(WriteAndSync(disk.Path() / "some", 100 << 10), "written");
    EXPECT_EQ(WriteAndSync(disk.Path() / "beyond", 800 << 10), "No space left on device")
        << "no more was freed than asked";
}
