// syncdata TIMELINE OUTPUT: makes a syncdata.bin from a text timeline. The output is written beside its
// final name and renamed into place, so an error leaves no file.
#include "korvan/core/Exception.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "tools/syncdata/Timeline.h"

#include <cstdio>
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

    std::string partial = output + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), (std::streamsize)bytes.size());
        out.close();
        if (!out)
        {
            std::remove(partial.c_str());
            std::cerr << "syncdata: cannot write " << output << "\n";
            return 1;
        }
    }
    if (std::rename(partial.c_str(), output.c_str()) != 0)
    {
        std::remove(partial.c_str());
        std::cerr << "syncdata: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
