// syncdata TIMELINE OUTPUT: makes a syncdata.bin from a text timeline. The output is saved with the
// engine's one save, so an error leaves the file as it was and nothing beside it.
#include "korvan/core/Exception.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "tools/SaveFile.h"
#include "tools/syncdata/Timeline.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

namespace
{

// The whole file, or false with errno saying why. A folder opens as a file would, and only reading it
// fails: a stream that took the failed read for the end would give an empty timeline.
bool ReadTimeline(const std::string& path, std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, got);
    const bool failed = std::ferror(file);
    const int reason = errno;
    std::fclose(file);
    errno = reason;
    return !failed;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: syncdata TIMELINE OUTPUT\n";
        return 2;
    }
    std::string timeline = argv[1], output = argv[2];
    std::string text;
    if (!ReadTimeline(timeline, text))
    {
        std::cerr << "syncdata: cannot read " << timeline << ": " << std::strerror(errno) << "\n";
        return 1;
    }

    std::string bytes;
    try
    {
        Korvan::Utils::ProbeProxy probes;
        probes.SetGlobal();
        Korvan::Utils::Studio::SyncData data;
        SyncTool::ParseTimeline(text, &data);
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
