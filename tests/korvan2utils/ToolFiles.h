// Runs the programs that make files in the wild (zip, sox, oggenc, ImageMagick's convert) from tests, so
// that the readers are tried on what those programs write, and reads back what they decode.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace KorvanTest
{

// True when the program is on the search path. Tests fail, not skip, without it: tools/setup.sh installs it.
inline bool HaveTool(const std::string& program)
{
    return std::system(("command -v '" + program + "' >/dev/null 2>&1").c_str()) == 0;
}

// Runs the command in the shell and returns what it wrote to its standard output; the exit status goes to
// *status when given.
inline std::string RunTool(const std::string& command, int* status = nullptr)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
    {
        if (status)
            *status = -1;
        return output;
    }
    char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0)
        output.append(block, got);
    int result = pclose(pipe);
    if (status)
        *status = result;
    return output;
}

inline std::string ReadToolFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteToolFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace KorvanTest
