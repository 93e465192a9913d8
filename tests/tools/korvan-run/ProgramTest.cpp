// The built korvan-run as a process: it runs its seconds on the archive the build made and exits 0, and a
// missing archive ends it with the message and a failure code, not a crash.
#include "tests/korvan2utils/resources/ZipFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace
{
// The program's exit status through the shell, its standard output and error into the scratch folder.
int RunProgram(const KorvanTest::ScratchFolder& scratch, const std::string& arguments)
{
    std::string command = std::string("'") + KORVAN_RUN_PROGRAM + "' " + arguments + " >'" +
                          scratch.File("out") + "' 2>'" + scratch.File("err") + "'";
    return std::system(command.c_str());
}

TEST(ProgramTest, RunsTheGivenSecondsOnTheBuiltArchiveAndExitsZero)
{
    KorvanTest::ScratchFolder scratch("korvan-run-program");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, RunProgram(scratch, std::string("--seconds 1 --archive '") + KORVAN_RUN_ARCHIVE + "'"))
        << KorvanTest::ReadFile(scratch.File("out")) << KorvanTest::ReadFile(scratch.File("err"));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ("", KorvanTest::ReadFile(scratch.File("out")));
}

TEST(ProgramTest, AMissingArchiveEndsWithItsMessageAndAFailureCode)
{
    KorvanTest::ScratchFolder scratch("korvan-run-program");
    std::string absent = scratch.File("absent.zip");
    EXPECT_NE(0, RunProgram(scratch, "--archive '" + absent + "'"));
    EXPECT_EQ("Could not open Zip-archive: " + absent + "\n", KorvanTest::ReadFile(scratch.File("err")));

    EXPECT_NE(0, RunProgram(scratch, "--seconds soon"));
    EXPECT_EQ(0u,
              KorvanTest::ReadFile(scratch.File("err")).find("korvan-run: not a number of seconds: soon\n"));
}

} // namespace
