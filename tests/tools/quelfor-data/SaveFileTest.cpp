// The data tools' writes: a made file reaches its name whole or not at all, and a write the system refuses
// (a file-size limit, as a full disk would) fails the tool with the reason, leaving nothing beside the name.
#include "tools/SaveFile.h"
#include "tests/korvan/io/RefusingDisks.h"
#include "tests/korvan2utils/resources/ZipFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>

namespace
{

std::set<std::string> Names(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The message of the tool's failure, or "(no exception)".
template <class F> std::string FailureOf(F&& call)
{
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "(no exception)";
}

TEST(SaveFileTest, AFileReachesItsNameWholeOrNotAtAll)
{
    KorvanTest::ScratchFolder scratch("quelfor-save-file");
    const std::string path = scratch.File("made.bin"), hundred(100, 'x');
    QuelforTools::SaveFile(path, hundred);
    EXPECT_EQ(hundred, KorvanTest::ReadFile(path));
    EXPECT_EQ((std::set<std::string>{"made.bin"}), Names(scratch.path));

    // The bytes fit the stream's buffer, so the limit is heard of only at the close: 64 of the 100 would
    // reach the disk.
    KorvanTest::WriteFile(path, "old");
    std::string message;
    {
        KorvanTest::FileSizeLimit limit(64);
        if (!limit.Made())
            GTEST_SKIP() << "no file-size limit could be set here";
        message = FailureOf([&] { QuelforTools::SaveFile(path, hundred); });
    }
    EXPECT_EQ("cannot write " + path + ": File too large", message);
    EXPECT_EQ("old", KorvanTest::ReadFile(path));
    EXPECT_EQ((std::set<std::string>{"made.bin"}), Names(scratch.path));

    // A folder in the way of the move.
    std::filesystem::create_directories(scratch.path / "folder" / "inside");
    EXPECT_EQ(0u, FailureOf([&] { QuelforTools::SaveFile(scratch.File("folder"), hundred); })
                      .find("cannot write " + scratch.File("folder") + ": "));
    EXPECT_EQ((std::set<std::string>{"folder", "made.bin"}), Names(scratch.path));
}

} // namespace
