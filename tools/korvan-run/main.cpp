// korvan-run [--seconds SECONDS] [--archive PATH]: shows the picture and plays the chord of the archive
// (korvan-run.zip beside the program unless given) for some seconds, 5 unless given; Escape or closing
// the window ends it earlier.
#include "korvan/core/Exception.h"
#include "korvan/io/Stream.h"
#include "tools/korvan-run/Showcase.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

namespace
{
int Usage(const char* problem)
{
    std::fprintf(stderr, "korvan-run: %s\nusage: korvan-run [--seconds SECONDS] [--archive PATH]\n", problem);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    double seconds = 5.0;
    std::string archive = (std::filesystem::path(argv[0]).parent_path() / "korvan-run.zip").string();
    for (int i = 1; i < argc; ++i)
    {
        std::string option = argv[i];
        if (i + 1 >= argc || (option != "--seconds" && option != "--archive"))
            return Usage(("unknown option or missing value: " + option).c_str());
        std::string value = argv[++i];
        if (option == "--archive")
        {
            archive = value;
            continue;
        }
        char* end = nullptr;
        seconds = std::strtod(value.c_str(), &end);
        if (value.empty() || *end != '\0' || !(seconds >= 0.0))
            return Usage(("not a number of seconds: " + value).c_str());
    }

    KorvanRun::Showcase showcase;
    try
    {
        showcase.Open(archive.c_str());
        showcase.Load();
        showcase.Run(seconds);
    }
    catch (const Korvan::Exception& e)
    {
        if (!showcase.IsStarted())
        {
            std::fprintf(stderr, "%s\n", e.GetMessage().GetCString());
            return 1;
        }
        showcase.PrintException(e);
        showcase.GetStdOut()->WriteText("\n");
        return 1;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "korvan-run: %s\n", e.what());
        return 1;
    }
    return 0;
}
