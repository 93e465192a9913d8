// korvan-run-archive PATH: writes the program's zip archive to the path.
#include "tools/CommandLine.h"
#include "tools/korvan-run/Archive.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    const QuelforTools::ToolUsage tool = {"korvan-run-archive", "PATH",
                                          "Writes the zip archive that korvan-run shows and plays."};
    const QuelforTools::CommandLine line = QuelforTools::ReadCommandLine(tool, argc, argv, 1, 1);
    if (line.Ends())
        return line.exitStatus;
    try
    {
        // Saved with the engine's one save, so that a failed run leaves no half archive behind.
        KorvanRun::WriteArchive(line.operands[0], KorvanRun::MakeEntries());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "korvan-run-archive: %s\n", e.what());
        return 1;
    }
    return 0;
}
