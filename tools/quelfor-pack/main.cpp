// quelfor-pack ARCHIVE NAME=PATH...: packs the files into the demo's archive under the names given.
#include "tools/CommandLine.h"
#include "tools/quelfor-pack/Pack.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

// Splits each operand after the first into a name and a path, then has Pack check, read and save
// them as one archive. The paths are gathered as well, so that an archive path that is also an
// input is refused before Pack runs. With no sources an empty archive is written. Errors thrown on
// the way are printed and end with status 1.
int main(int argc, char** argv)
{
    const QuelforTools::ToolUsage tool = {
        "quelfor-pack", "ARCHIVE NAME=PATH...",
        "Packs the files into the demo's archive, each under the name given."};
    const QuelforTools::CommandLine line = QuelforTools::ReadCommandLine(tool, argc, argv, 1, -1);
    if (line.Ends())
        return line.exitStatus;
    const std::string& archive = line.operands[0];
    try
    {
        std::vector<QuelforPack::Source> sources;
        std::vector<std::string> paths;
        for (size_t i = 1; i < line.operands.size(); ++i)
        {
            sources.push_back(QuelforPack::ParseSource(line.operands[i]));
            paths.push_back(sources.back().path);
        }
        if (QuelforTools::OutputIsAnInput(tool, archive, paths))
            return 1;
        QuelforPack::Pack(archive, sources);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "quelfor-pack: %s\n", e.what());
        return 1;
    }
    return 0;
}
