// The data tools' writes, through the engine's one save: a made file reaches its name whole or not at all,
// the files of one run together; a write the system refuses (a file-size limit, as a full disk would) fails
// the tool with the file and the reason, leaving nothing beside the name; and what stands at the name and
// beside it stays what it is.
#include "tools/SaveFile.h"
#include "tests/korvan/io/RefusingDisks.h"
#include "tests/korvan2utils/resources/ZipFixture.h"
#include "tests/tools/MadeFileCases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>

namespace
{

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
    EXPECT_EQ((std::set<std::string>{"made.bin"}), KorvanTest::NamesIn(scratch.path));

    // 64 of the 100 bytes would reach the disk.
    KorvanTest::WriteFile(path, "old");
    std::string message;
    {
        KorvanTest::FileSizeLimit limit(64);
        if (!limit.Made())
            GTEST_SKIP() << "no file-size limit could be set here";
        message = FailureOf([&] { QuelforTools::SaveFile(path, hundred); });
    }
    EXPECT_EQ("Could not save " + path + ": File too large", message);
    EXPECT_EQ("old", KorvanTest::ReadFile(path));
    EXPECT_EQ((std::set<std::string>{"made.bin"}), KorvanTest::NamesIn(scratch.path));

    // A folder in the way of the move.
    std::filesystem::create_directories(scratch.path / "folder" / "inside");
    EXPECT_EQ(0u, FailureOf([&] { QuelforTools::SaveFile(scratch.File("folder"), hundred); })
                      .find("Could not save " + scratch.File("folder") + ": Is a directory"));
    EXPECT_EQ((std::set<std::string>{"folder", "made.bin"}), KorvanTest::NamesIn(scratch.path));
}

// The files of one run are saved together: when one is refused, the others stay as they were too.
TEST(SaveFileTest, TheFilesOfARunAreNewTogetherOrNotAtAll)
{
    KorvanTest::ScratchFolder scratch("quelfor-save-file");
    const std::string library = scratch.File("hall.wyn"), scene = scratch.File("hall.wynml");
    QuelforTools::SaveFiles({{library, "old library"}, {scene, "old scene"}});
    EXPECT_EQ("old library", KorvanTest::ReadFile(library));
    EXPECT_EQ("old scene", KorvanTest::ReadFile(scene));

    std::string message;
    {
        KorvanTest::FileSizeLimit limit(64);
        if (!limit.Made())
            GTEST_SKIP() << "no file-size limit could be set here";
        message = FailureOf(
            [&] {
                QuelforTools::SaveFiles({{library, "new library"}, {scene, std::string(100, 's')}});
            });
    }
    EXPECT_EQ("Could not save " + scene + ": File too large", message);
    EXPECT_EQ("old library", KorvanTest::ReadFile(library)) << "the library stays with its scene";
    EXPECT_EQ("old scene", KorvanTest::ReadFile(scene));
    EXPECT_EQ((std::set<std::string>{"hall.wyn", "hall.wynml"}), KorvanTest::NamesIn(scratch.path));

    QuelforTools::SaveFiles({{library, "new library"}, {scene, "new scene"}});
    EXPECT_EQ("new library", KorvanTest::ReadFile(library));
    EXPECT_EQ("new scene", KorvanTest::ReadFile(scene));
    EXPECT_EQ((std::set<std::string>{"hall.wyn", "hall.wynml"}), KorvanTest::NamesIn(scratch.path));
}

// What stands at the made file's name and beside it stays what it is: the score, scene, slime, pictures and
// costs tools save through this.
TEST(SaveFileTest, WhatStandsAtAndBesideTheNameStays)
{
    const std::string bytes = "made bytes " + std::string(100000, 'm');
    KorvanTest::ExpectWhatStandsAtAndBesideTheOutputToStay(
        [&](const std::string& output)
        {
            const std::string message = FailureOf([&] { QuelforTools::SaveFile(output, bytes); });
            return KorvanTest::WriterOutcome{message == "(no exception)", message};
        },
        "made.bin", bytes);
}

} // namespace
