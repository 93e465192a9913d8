// The built korvan-run-archive as a process: it writes the program's archive, the same bytes at every run,
// and saves it as the engine saves, so that what stands at its output and beside it stays what it is.
#include "tests/korvan2utils/resources/ZipFixture.h"
#include "tests/tools/MadeFileCases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

// The tool's exit status through the shell, its standard error into the scratch folder.
int RunArchiveTool(const KorvanTest::ScratchFolder& scratch, const std::string& output)
{
    std::string command =
        std::string("'") + KORVAN_RUN_ARCHIVE_TOOL + "' '" + output + "' 2>'" + scratch.File("err") + "'";
    return std::system(command.c_str());
}

TEST(MakeArchiveTest, WhatStandsAtAndBesideTheOutputStays)
{
    KorvanTest::ScratchFolder scratch("korvan-run-archive");
    ASSERT_EQ(0, RunArchiveTool(scratch, scratch.File("first.zip")))
        << KorvanTest::ReadFile(scratch.File("err"));
    const std::string bytes = KorvanTest::ReadFile(scratch.File("first.zip"));
    EXPECT_EQ(KorvanTest::ReadFile(KORVAN_RUN_ARCHIVE), bytes) << "the build's archive has the same bytes";
    KorvanTest::ExpectWhatStandsAtAndBesideTheOutputToStay(
        [&](const std::string& output)
        {
            const int status = RunArchiveTool(scratch, output);
            return KorvanTest::WriterOutcome{status == 0, KorvanTest::ReadFile(scratch.File("err"))};
        },
        "korvan-run.zip", bytes);
}

} // namespace
