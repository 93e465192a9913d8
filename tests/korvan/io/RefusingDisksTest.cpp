// The refusing places the tests make never reach the real disk: a small file system that is not there (not
// mounted, or gone) is not filled, since that would fill the disk beneath it.
#include "tests/korvan/io/RefusingDisks.h"
#include "tests/korvan/io/TestStreams.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sys/mount.h>

namespace
{

TEST(RefusingDisksTest, ASmallFileSystemThatIsNotThereIsNotFilled)
{
    KorvanTest::ScratchFolder scratch;
    const std::filesystem::path at = scratch.path / "small";
    KorvanTest::SmallFileSystem small(at);
    // Taken away under the test, as a user who may not mount never had it.
    if (small.Mounted())
    {
        ASSERT_EQ(0, umount2(at.c_str(), MNT_DETACH));
    }
    bool filled = true;
    EXPECT_NONFATAL_FAILURE(filled = small.Fill(), "is not the small file system made for the test");
    EXPECT_FALSE(filled);
    EXPECT_FALSE(small.MakeReadOnly());
    EXPECT_FALSE(std::filesystem::exists(at / "filler"));
}

} // namespace
