// korvan-run-archive PATH: writes the program's zip archive to the path.
#include "tools/korvan-run/Archive.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: korvan-run-archive PATH\n");
        return 2;
    }
    try
    {
        // Saved with the engine's one save, so that a failed run leaves no half archive behind.
        KorvanRun::WriteArchive(argv[1], KorvanRun::MakeEntries());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "korvan-run-archive: %s\n", e.what());
        return 1;
    }
    return 0;
}
