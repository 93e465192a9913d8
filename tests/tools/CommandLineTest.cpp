// The built tools' command lines as a shell user meets them, each run as a process in a folder of small
// inputs: the help on standard output, an unknown option or a wrong number of operands refused with status 2,
// "--" ending the options, an output that is one of the inputs (by name, a hard or a symbolic link) refused
// with status 1, and, wherever a run is refused, nothing in the folder new or changed.
#include "tests/korvan2utils/resources/ZipFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace
{

namespace fs = std::filesystem;

struct Tool
{
    const char* path;
    const char* operands;
};

const std::map<std::string, Tool> Tools = {
    {"syncdata", {SYNCDATA_TOOL, "TIMELINE OUTPUT"}},
    {"quelfor-timeline", {QUELFOR_TIMELINE_TOOL, "SECTIONS STAGING TIMELINE OUTPUT"}},
    {"quelfor-music", {QUELFOR_MUSIC_TOOL, "SECTIONS OUTPUT"}},
    {"quelfor-pack", {QUELFOR_PACK_TOOL, "ARCHIVE NAME=PATH..."}},
    {"quelfor-costs", {QUELFOR_COSTS_TOOL, "TEXT OUTPUT"}},
    {"korvan-run-archive", {KORVAN_RUN_ARCHIVE_TOOL, "PATH"}},
    {"korvan-run", {KORVAN_RUN_PROGRAM, "[--seconds SECONDS] [--archive PATH]"}},
    {"quelfor-pictures", {QUELFOR_PICTURES_TOOL, "FOLDER"}},
    {"quelfor-scenes", {QUELFOR_SCENES_TOOL, "FOLDER"}},
    {"quelfor-slime", {QUELFOR_SLIME_TOOL, "FOLDER"}},
};

std::string Usage(const std::string& tool)
{
    return "usage: " + tool + " " + Tools.at(tool).operands + "\n";
}

std::string Refused(const std::string& tool, const std::string& problem)
{
    return tool + ": " + problem + "\n" + Usage(tool);
}

std::string Unknown(const std::string& tool, const std::string& option)
{
    return Refused(tool, "unknown option '" + option + "'");
}

std::string Same(const std::string& tool, const std::string& output, const std::string& input)
{
    return tool + ": " + output + " is the same file as " + input + "; nothing was written\n";
}

// The inputs every run finds in its folder: a timeline, a table of sections that spans the show, an empty
// staging, a text of costs and a file to pack, each with a hard link hard-NAME and a symbolic link sym-NAME;
// a file where an archive goes, and a timeline whose name begins with '-'.
void MakeInputs(const fs::path& folder)
{
    const std::map<std::string, std::string> inputs = {
        {"t.txt", "group G G.x\nblock G 0 64 G\nkey G.x 0 hold 1\n"},
        {"sections.txt", "0 135 1 intro\n"},
        {"staging.txt", "# no shots\n"},
        {"costs.txt", "1\n2.5\n"},
        {"a.txt", "a\n"},
    };
    for (const auto& [name, bytes] : inputs)
    {
        KorvanTest::WriteFile((folder / name).string(), bytes);
        fs::create_hard_link(folder / name, folder / ("hard-" + name));
        fs::create_symlink(name, folder / ("sym-" + name));
    }
    KorvanTest::WriteFile((folder / "a.zip").string(), "an archive to be\n");
    KorvanTest::WriteFile((folder / "-t.txt").string(), inputs.at("t.txt"));
}

// What stands in the folder, below it too, links not followed: each path with its kind and bytes or target.
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink())
            contents[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            contents[name] = "folder";
        else
            contents[name] = "file " + KorvanTest::ReadFile(entry.path().string());
    }
    return contents;
}

struct Outcome
{
    int status;
    std::string out;
    std::string err;
};

// Runs the program on the words in the folder, its standard input empty and its output and error caught in
// files of the capture folder (or its output sent to the given file); the status is -1 where it did not exit.
Outcome RunTool(const std::string& program, const std::vector<std::string>& words, const fs::path& folder,
                const fs::path& capture, const std::string& outputTo = "")
{
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const std::string out = outputTo.empty() ? (capture / "out").string() : outputTo;
    const std::string err = (capture / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = -1;
    const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return {-1, "", std::string("could not start: ") + std::strerror(error)};
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return {-1, "", std::string("could not wait for it: ") + std::strerror(errno)};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, outputTo.empty() ? KorvanTest::ReadFile(out) : "",
            KorvanTest::ReadFile(err)};
}

struct Case
{
    std::string tool;
    std::vector<std::string> words;
    int status;
    // The usage and a line of what the tool does on standard output, or nothing there.
    bool helps;
    std::string err;
    // The names new in the folder after the run; nothing else in it may change.
    std::set<std::string> made;
};

TEST(CommandLineTest, EachToolTakesItsWordsAsTheShellsToolsDo)
{
    const std::string archive = KORVAN_RUN_ARCHIVE;
    // clang-format off
    const std::vector<Case> cases = {
        // The help, whatever else the line holds, and an unknown option, wherever it stands.
        {"syncdata", {"--help"}, 0, true, "", {}},
        {"syncdata", {"-h"}, 0, true, "", {}},
        {"syncdata", {"--bogus"}, 2, false, Unknown("syncdata", "--bogus"), {}},
        {"syncdata", {"t.txt", "out.bin", "--bogus"}, 2, false, Unknown("syncdata", "--bogus"), {}},
        {"syncdata", {"-", "out.bin"}, 2, false, Unknown("syncdata", "-"), {}},
        {"quelfor-timeline", {"--help"}, 0, true, "", {}},
        {"quelfor-timeline", {"-h"}, 0, true, "", {}},
        {"quelfor-timeline", {"--bogus"}, 2, false, Unknown("quelfor-timeline", "--bogus"), {}},
        {"quelfor-music", {"--help"}, 0, true, "", {}},
        {"quelfor-music", {"-h"}, 0, true, "", {}},
        {"quelfor-music", {"--bogus"}, 2, false, Unknown("quelfor-music", "--bogus"), {}},
        {"quelfor-pack", {"--help"}, 0, true, "", {}},
        {"quelfor-pack", {"-h"}, 0, true, "", {}},
        {"quelfor-pack", {"out.zip", "a=a.txt", "-h"}, 0, true, "", {}},
        {"quelfor-pack", {"--bogus"}, 2, false, Unknown("quelfor-pack", "--bogus"), {}},
        {"quelfor-pack", {"out.zip", "-x=a.txt"}, 2, false, Unknown("quelfor-pack", "-x=a.txt"), {}},
        {"quelfor-costs", {"--help"}, 0, true, "", {}},
        {"quelfor-costs", {"-h"}, 0, true, "", {}},
        {"quelfor-costs", {"--bogus"}, 2, false, Unknown("quelfor-costs", "--bogus"), {}},
        {"korvan-run-archive", {"--help"}, 0, true, "", {}},
        {"korvan-run-archive", {"-h"}, 0, true, "", {}},
        {"korvan-run-archive", {"--bogus"}, 2, false, Unknown("korvan-run-archive", "--bogus"), {}},
        {"korvan-run", {"--help"}, 0, true, "", {}},
        {"korvan-run", {"-h"}, 0, true, "", {}},
        {"korvan-run", {"--bogus"}, 2, false, Unknown("korvan-run", "--bogus"), {}},
        {"quelfor-pictures", {"--help"}, 0, true, "", {}},
        {"quelfor-pictures", {"-h"}, 0, true, "", {}},
        {"quelfor-pictures", {"--bogus"}, 2, false, Unknown("quelfor-pictures", "--bogus"), {}},
        {"quelfor-scenes", {"--help"}, 0, true, "", {}},
        {"quelfor-scenes", {"-h"}, 0, true, "", {}},
        {"quelfor-scenes", {"--bogus"}, 2, false, Unknown("quelfor-scenes", "--bogus"), {}},
        {"quelfor-slime", {"--help"}, 0, true, "", {}},
        {"quelfor-slime", {"-h"}, 0, true, "", {}},
        {"quelfor-slime", {"--bogus"}, 2, false, Unknown("quelfor-slime", "--bogus"), {}},

        // A wrong number of operands: the usage alone.
        {"syncdata", {"t.txt"}, 2, false, Usage("syncdata"), {}},
        {"syncdata", {"t.txt", "out.bin", "more"}, 2, false, Usage("syncdata"), {}},
        {"quelfor-timeline", {"sections.txt", "staging.txt", "t.txt"}, 2, false,
         Usage("quelfor-timeline"), {}},
        {"quelfor-music", {"sections.txt"}, 2, false, Usage("quelfor-music"), {}},
        {"quelfor-pack", {}, 2, false, Usage("quelfor-pack"), {}},
        {"quelfor-costs", {"costs.txt", "out.bin", "more"}, 2, false, Usage("quelfor-costs"), {}},
        {"korvan-run-archive", {}, 2, false, Usage("korvan-run-archive"), {}},
        {"korvan-run-archive", {"one.zip", "two.zip"}, 2, false, Usage("korvan-run-archive"), {}},
        {"korvan-run", {"extra"}, 2, false, Usage("korvan-run"), {}},
        {"quelfor-pictures", {}, 2, false, Usage("quelfor-pictures"), {}},
        {"quelfor-scenes", {"one", "two"}, 2, false, Usage("quelfor-scenes"), {}},
        {"quelfor-slime", {}, 2, false, Usage("quelfor-slime"), {}},

        // After "--" a word that begins with '-' is an operand.
        {"syncdata", {"--", "-t.txt", "-out.bin"}, 0, false, "", {"-out.bin"}},
        {"quelfor-timeline", {"sections.txt", "staging.txt", "t.txt", "--", "-timeline.txt"}, 0, false, "",
         {"-timeline.txt"}},
        {"quelfor-music", {"--", "-absent.txt", "out.ogg"}, 1, false,
         "quelfor-music: cannot read -absent.txt\n", {}},
        {"quelfor-pack", {"--", "-out.zip", "-a=a.txt"}, 0, false, "", {"-out.zip"}},
        {"quelfor-costs", {"costs.txt", "--", "-costs.bin"}, 0, false, "", {"-costs.bin"}},
        {"korvan-run-archive", {"--", "-run.zip"}, 0, false, "", {"-run.zip"}},
        {"korvan-run", {"--", "--seconds", "1"}, 2, false, Usage("korvan-run"), {}},
        {"quelfor-pictures", {"--", "-pictures"}, 0, false, "", {"-pictures"}},
        {"quelfor-scenes", {"--", "-scenes"}, 0, false, "", {"-scenes"}},
        {"quelfor-slime", {"--", "-slime"}, 0, false, "", {"-slime"}},

        // The output as one of the inputs, by name, through a hard link and through a symbolic link.
        {"syncdata", {"t.txt", "t.txt"}, 1, false, Same("syncdata", "t.txt", "t.txt"), {}},
        {"syncdata", {"t.txt", "hard-t.txt"}, 1, false, Same("syncdata", "hard-t.txt", "t.txt"), {}},
        {"syncdata", {"t.txt", "sym-t.txt"}, 1, false, Same("syncdata", "sym-t.txt", "t.txt"), {}},
        {"syncdata", {"sym-t.txt", "t.txt"}, 1, false, Same("syncdata", "t.txt", "sym-t.txt"), {}},
        {"quelfor-timeline", {"sections.txt", "staging.txt", "t.txt", "t.txt"}, 1, false,
         Same("quelfor-timeline", "t.txt", "t.txt"), {}},
        {"quelfor-timeline", {"sections.txt", "staging.txt", "t.txt", "hard-sections.txt"}, 1, false,
         Same("quelfor-timeline", "hard-sections.txt", "sections.txt"), {}},
        {"quelfor-timeline", {"sections.txt", "staging.txt", "t.txt", "sym-staging.txt"}, 1, false,
         Same("quelfor-timeline", "sym-staging.txt", "staging.txt"), {}},
        {"quelfor-music", {"sections.txt", "sections.txt"}, 1, false,
         Same("quelfor-music", "sections.txt", "sections.txt"), {}},
        {"quelfor-music", {"sections.txt", "hard-sections.txt"}, 1, false,
         Same("quelfor-music", "hard-sections.txt", "sections.txt"), {}},
        {"quelfor-music", {"sections.txt", "sym-sections.txt"}, 1, false,
         Same("quelfor-music", "sym-sections.txt", "sections.txt"), {}},
        {"quelfor-pack", {"a.zip", "a=a.zip"}, 1, false, Same("quelfor-pack", "a.zip", "a.zip"), {}},
        {"quelfor-pack", {"hard-a.txt", "a=a.txt"}, 1, false,
         Same("quelfor-pack", "hard-a.txt", "a.txt"), {}},
        {"quelfor-pack", {"sym-a.txt", "t=t.txt", "a=a.txt"}, 1, false,
         Same("quelfor-pack", "sym-a.txt", "a.txt"), {}},
        {"quelfor-costs", {"costs.txt", "costs.txt"}, 1, false,
         Same("quelfor-costs", "costs.txt", "costs.txt"), {}},
        {"quelfor-costs", {"costs.txt", "hard-costs.txt"}, 1, false,
         Same("quelfor-costs", "hard-costs.txt", "costs.txt"), {}},
        {"quelfor-costs", {"costs.txt", "sym-costs.txt"}, 1, false,
         Same("quelfor-costs", "sym-costs.txt", "costs.txt"), {}},

        // korvan-run's values: the next word whatever it is, and a number of seconds only as a finite
        // decimal (the runs refused on their seconds name no archive there is, so that none can start).
        {"korvan-run", {"--seconds"}, 2, false,
         Refused("korvan-run", "option '--seconds' needs a value"), {}},
        {"korvan-run", {"--archive", "--help"}, 1, false, "Could not open Zip-archive: --help\n", {}},
        {"korvan-run", {"--seconds", "inf", "--archive", "absent.zip"}, 2, false,
         Refused("korvan-run", "not a number of seconds: inf"), {}},
        {"korvan-run", {"--seconds", "nan", "--archive", "absent.zip"}, 2, false,
         Refused("korvan-run", "not a number of seconds: nan"), {}},
        {"korvan-run", {"--seconds", "0x10", "--archive", "absent.zip"}, 2, false,
         Refused("korvan-run", "not a number of seconds: 0x10"), {}},
        {"korvan-run", {"--seconds", "1e999", "--archive", "absent.zip"}, 2, false,
         Refused("korvan-run", "not a number of seconds: 1e999"), {}},
        {"korvan-run", {"--seconds", " 1", "--archive", "absent.zip"}, 2, false,
         Refused("korvan-run", "not a number of seconds:  1"), {}},
        {"korvan-run", {"--seconds", "1e", "--archive", "absent.zip"}, 2, false,
         Refused("korvan-run", "not a number of seconds: 1e"), {}},
        {"korvan-run", {"--seconds", "-1", "--archive", "absent.zip"}, 2, false,
         Refused("korvan-run", "not a number of seconds: -1"), {}},
        {"korvan-run", {"--seconds", "", "--archive", "absent.zip"}, 2, false,
         Refused("korvan-run", "not a number of seconds: "), {}},
        {"korvan-run", {"--seconds", ".5e-1", "--archive", archive}, 0, false, "", {}},
    };
    // clang-format on

    for (const Case& c : cases)
    {
        std::string line = c.tool;
        for (const std::string& word : c.words)
            line += " '" + word + "'";
        SCOPED_TRACE(line);
        KorvanTest::ScratchFolder scratch("command-line");
        const fs::path folder = scratch.path / "work";
        fs::create_directory(folder);
        MakeInputs(folder);
        const std::map<std::string, std::string> before = Contents(folder);

        const Outcome outcome = RunTool(Tools.at(c.tool).path, c.words, folder, scratch.path);
        EXPECT_EQ(c.status, outcome.status) << outcome.err;
        EXPECT_EQ(c.err, outcome.err);
        if (c.helps)
        {
            const std::string usage = Usage(c.tool);
            EXPECT_EQ(usage, outcome.out.substr(0, usage.size()));
            const std::string purpose = outcome.out.substr(std::min(usage.size(), outcome.out.size()));
            EXPECT_TRUE(purpose.size() > 1 && purpose.find('\n') == purpose.size() - 1)
                << "not one line of what the tool does: " << purpose;
        }
        else
            EXPECT_EQ("", outcome.out);

        std::map<std::string, std::string> after = Contents(folder);
        for (const std::string& name : c.made)
            EXPECT_EQ(1u, after.count(name)) << name << " was not made";
        for (auto at = after.begin(); at != after.end();)
            at = c.made.count(fs::path(at->first).begin()->string()) ? after.erase(at) : std::next(at);
        EXPECT_EQ(before, after) << "the folder changed";
    }
}

// A help that cannot be written is a failure told on standard error, not a success.
TEST(CommandLineTest, AHelpOntoAFullDiskFails)
{
    for (const auto& [name, tool] : Tools)
    {
        SCOPED_TRACE(name);
        KorvanTest::ScratchFolder scratch("command-line");
        const Outcome outcome = RunTool(tool.path, {"--help"}, scratch.path, scratch.path, "/dev/full");
        EXPECT_EQ(1, outcome.status);
        EXPECT_EQ(name + ": write error: No space left on device\n", outcome.err);
    }
}

} // namespace
