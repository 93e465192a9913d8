// The scripts of tools/ as processes: test-drivers.sh on a folder of CTest's tests that the test writes.
#include "tests/korvan2utils/resources/ZipFixture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
struct Outcome
{
    int status;
    std::string out, err;
};

// Runs the script of tools/ with the arguments (a shell's words) from the source folder.
Outcome RunScript(const KorvanTest::ScratchFolder& scratch, const std::string& script,
                  const std::string& arguments)
{
    const std::string command = "cd '" KORVAN_SOURCE_DIR "' && bash tools/" + script + " " + arguments +
                                " >'" + scratch.File("out") + "' 2>'" + scratch.File("err") + "' </dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, KorvanTest::ReadFile(scratch.File("out")),
            KorvanTest::ReadFile(scratch.File("err"))};
}

// Arguments that select no test of the build folder are a mistake: refused with status 1 and its reason
// before any driver is installed or any test runs, where ctest's "No tests were found!!!" passed on both.
TEST(TestDriversTest, ArgumentsThatSelectNoTestAreRefusedBeforeAnythingRuns)
{
    KorvanTest::ScratchFolder build("test-drivers");
    KorvanTest::ScratchFolder empty("test-drivers-empty");
    KorvanTest::ScratchFolder output("test-drivers-output");
    // The one test would leave a mark if it ran.
    KorvanTest::WriteFile(build.File("CTestTestfile.cmake"),
                          "add_test(marks \"/bin/sh\" \"-c\" \"touch '" + build.File("ran") + "'\")\n");
    KorvanTest::WriteFile(empty.File("CTestTestfile.cmake"), "");
    struct Case
    {
        const KorvanTest::ScratchFolder& folder;
        const char* arguments;
        const char* said;
    } cases[] = {
        {build, "-R NoSuchTestAnywhere", " (-R NoSuchTestAnywhere)"},
        {build, "-E marks", " (-E marks)"},
        {build, "-j 2 -L nolabel", " (-j 2 -L nolabel)"},
        {empty, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const std::string folder = c.folder.path.string();
        const Outcome outcome = RunScript(output, "test-drivers.sh", "'" + folder + "' " + c.arguments);
        EXPECT_EQ(1, outcome.status);
        EXPECT_EQ("test-drivers: no test in " + folder + " matches the arguments given to ctest" + c.said +
                      "; nothing was run\n",
                  outcome.err);
        EXPECT_EQ("", outcome.out);
        EXPECT_FALSE(std::filesystem::exists(build.File("ran")));
    }
}
} // namespace
