// korvan-run-archive PATH: writes the program's zip archive to the path.
#include "tools/korvan-run/Archive.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: korvan-run-archive PATH\n");
        return 2;
    }
    try
    {
        // Written beside and then moved into place, so that a failed run leaves no half archive behind.
        std::string path = argv[1];
        KorvanRun::WriteArchive(path + ".part", KorvanRun::MakeEntries());
        std::filesystem::rename(path + ".part", path);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "korvan-run-archive: %s\n", e.what());
        return 1;
    }
    return 0;
}
