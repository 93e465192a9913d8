// quelfor-costs TEXT OUTPUT: the loading bar's progressbar.bin from its text of costs, saved with the
// engine's one save.
#include "tools/CommandLine.h"
#include "tools/SaveFile.h"
#include "tools/quelfor-pack/Pack.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

// Reads a text of costs whole, has CostFile turn it into the binary form and saves the result. The
// output is compared with the input before anything is read or written, so that the text cannot be
// overwritten by its own result. A refused command line ends with the status the parser gives, and
// a failure in reading, converting or saving is printed with the text's path and ends with 1.
int main(int argc, char** argv)
{
    const QuelforTools::ToolUsage tool = {
        "quelfor-costs", "TEXT OUTPUT",
        "Makes the loading bar's cost file (progressbar.bin) from its text of costs, one cost a line."};
    const QuelforTools::CommandLine line = QuelforTools::ReadCommandLine(tool, argc, argv, 2, 2);
    if (line.Ends())
        return line.exitStatus;
    const std::string& text = line.operands[0];
    const std::string& output = line.operands[1];
    if (QuelforTools::OutputIsAnInput(tool, output, {text}))
        return 1;
    try
    {
        std::ifstream in(text, std::ios::binary);
        if (!in)
            throw QuelforPack::PackError("cannot read " + text);
        std::stringstream costs;
        costs << in.rdbuf();
        const std::string bytes = QuelforPack::CostFile(costs.str());
        QuelforTools::SaveFile(output, bytes);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "quelfor-costs: %s: %s\n", text.c_str(), e.what());
        return 1;
    }
    return 0;
}
