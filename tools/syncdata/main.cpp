// syncdata TIMELINE OUTPUT: makes a syncdata.bin from a text timeline. The output is saved with the
// engine's one save, so an error leaves the file as it was and nothing beside it.
#include "korvan/core/Exception.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "tools/CommandLine.h"
#include "tools/LineReader.h"
#include "tools/SaveFile.h"
#include "tools/syncdata/Timeline.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>

// Returns 0 only once the output is saved. The whole result is built in memory first, so a
// timeline that cannot be read or parsed ends in status 1 before SaveFile is called.
int main(int argc, char** argv)
{
    const QuelforTools::ToolUsage tool = {
        "syncdata", "TIMELINE OUTPUT",
        "Makes the studio's sync data file (syncdata.bin) from a text timeline."};
    const QuelforTools::CommandLine line = QuelforTools::ReadCommandLine(tool, argc, argv, 2, 2);
    if (line.Ends())
        return line.exitStatus;
    std::string timeline = line.operands[0], output = line.operands[1];
    // Must come before the save, which would otherwise replace the timeline with its own result.
    if (QuelforTools::OutputIsAnInput(tool, output, {timeline}))
        return 1;
    // Binary mode hands the line ends to the reader unchanged. The pointer closes the file on
    // every return, and skips fclose when fopen gave null.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(timeline.c_str(), "rb"), &std::fclose);
    if (!file)
    {
        std::cerr << "syncdata: cannot read " << timeline << ": " << std::strerror(errno) << "\n";
        return 1;
    }

    // Declared outside the try because it outlives the probes and sync data it is made from.
    std::string bytes;
    try
    {
        Korvan::Utils::ProbeProxy probes;
        // Has to precede the reading, since tracks are linked to their probes through the global
        // proxy.
        probes.SetGlobal();
        Korvan::Utils::Studio::SyncData data;
        SyncTool::TimelineReader reader(&data);
        if (!QuelforTools::ReadInto(file.get(), reader))
        {
            std::cerr << "syncdata: cannot read " << timeline << ": " << std::strerror(errno) << "\n";
            return 1;
        }
        file.reset();
        // Ends a last line that has no line break and sets the keys, so WriteChecked must follow
        // it.
        reader.Finish();
        bytes = SyncTool::WriteChecked(&data);
    }
    catch (SyncTool::TimelineError& e)
    {
        std::cerr << "syncdata: " << timeline << ": " << e.what() << "\n";
        return 1;
    }
    catch (Korvan::Exception& e)
    {
        std::cerr << "syncdata: " << timeline << ": " << e.GetMessage().GetCString() << "\n";
        return 1;
    }
    catch (const std::bad_alloc&)
    {
        std::cerr << "syncdata: " << timeline << ": not enough memory for its sync data\n";
        return 1;
    }

    try
    {
        QuelforTools::SaveFile(output, bytes);
    }
    catch (const std::exception& e)
    {
        std::cerr << "syncdata: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
