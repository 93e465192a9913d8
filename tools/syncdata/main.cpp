// syncdata TIMELINE OUTPUT: makes a syncdata.bin from a text timeline. The output is saved with the
// engine's one save, so an error leaves the file as it was and nothing beside it.
#include "korvan/core/Exception.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "tools/SaveFile.h"
#include "tools/syncdata/Timeline.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: syncdata TIMELINE OUTPUT\n";
        return 2;
    }
    std::string timeline = argv[1], output = argv[2];
    std::ifstream in(timeline, std::ios::binary);
    if (!in)
    {
        std::cerr << "syncdata: cannot read " << timeline << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    std::string bytes;
    try
    {
        Korvan::Utils::ProbeProxy probes;
        probes.SetGlobal();
        Korvan::Utils::Studio::SyncData data;
        SyncTool::ParseTimeline(text.str(), &data);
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
