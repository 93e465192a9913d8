// The tools' command lines, read as the shell's own tools read theirs: -h and --help tell the usage and
// what the tool does on standard output; any other word that begins with '-' before a "--" is an unknown
// option, refused with the usage on standard error and status 2 before anything is read or written, so
// that a slip never becomes a file named after it. And an output that is one of the inputs, told by
// identity so that a hard or symbolic link is caught too.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace QuelforTools
{

// A tool as its usage tells it: "usage: " + name + " " + operands, then the purpose on a line of its own.
struct ToolUsage
{
    const char* name;
    const char* operands;
    const char* purpose;
};

// An option that takes the next word as its value, whatever that word is; the value stays as it was
// where the option is not given.
struct ValueOption
{
    const char* name;
    std::string* value;
};

// What a command line came to: the operands to go on with, or, where exitStatus is 0 or more, the status
// to end with at once, everything already told.
struct CommandLine
{
    std::vector<std::string> operands;
    int exitStatus = -1;

    bool Ends() const { return exitStatus >= 0; }
};

// Tells "TOOL: problem" and the usage on standard error; returns 2, the status of a command line refused.
inline int RefuseCommandLine(const ToolUsage& tool, const std::string& problem)
{
    std::fprintf(stderr, "%s: %s\nusage: %s %s\n", tool.name, problem.c_str(), tool.name, tool.operands);
    return 2;
}

// Reads the words after the program's name. The options are taken in order, the first that ends the run
// deciding it; a wrong number of operands (most < 0 for no limit) gives the usage alone.
inline CommandLine ReadCommandLine(const ToolUsage& tool, int argc, char** argv, int fewest, int most,
                                   const std::vector<ValueOption>& options = {})
{
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string word = argv[i];
        if (optionsEnded || word.empty() || word[0] != '-')
        {
            line.operands.push_back(word);
            continue;
        }
        if (word == "--")
        {
            optionsEnded = true;
            continue;
        }
        if (word == "-h" || word == "--help")
        {
            // A usage that could not be written (a full disk, a closed pipe) is a failure, as the shell's
            // own tools tell it.
            errno = 0;
            std::printf("usage: %s %s\n%s\n", tool.name, tool.operands, tool.purpose);
            if (std::fflush(stdout) != 0 || std::ferror(stdout))
            {
                std::fprintf(stderr, "%s: write error: %s\n", tool.name,
                             errno ? std::strerror(errno) : "cannot write the usage");
                line.exitStatus = 1;
                return line;
            }
            line.exitStatus = 0;
            return line;
        }
        const ValueOption* option = nullptr;
        for (const ValueOption& known : options)
            if (word == known.name)
                option = &known;
        if (!option)
        {
            line.exitStatus = RefuseCommandLine(tool, "unknown option '" + word + "'");
            return line;
        }
        if (i + 1 >= argc)
        {
            line.exitStatus = RefuseCommandLine(tool, "option '" + word + "' needs a value");
            return line;
        }
        *option->value = argv[++i];
    }
    const int count = static_cast<int>(line.operands.size());
    if (count < fewest || (most >= 0 && count > most))
    {
        std::fprintf(stderr, "usage: %s %s\n", tool.name, tool.operands);
        line.exitStatus = 2;
    }
    return line;
}

// Whether the output is the file of one of the inputs (the same device and inode, links followed as the
// save and the reads follow them); tells "TOOL: OUTPUT is the same file as INPUT; nothing was written" on
// standard error where it is. A path that leads to nothing is no input's file: an input that cannot be read
// is the reading's to tell, and an output that does not exist yet is new.
inline bool OutputIsAnInput(const ToolUsage& tool, const std::string& output,
                            const std::vector<std::string>& inputs)
{
    std::error_code error;
    if (!std::filesystem::exists(output, error))
        return false;
    for (const std::string& input : inputs)
    {
        if (std::filesystem::equivalent(output, input, error))
        {
            std::fprintf(stderr, "%s: %s is the same file as %s; nothing was written\n", tool.name,
                         output.c_str(), input.c_str());
            return true;
        }
    }
    return false;
}

} // namespace QuelforTools
