// korvan-run [--seconds SECONDS] [--archive PATH]: shows the picture and plays the chord of the archive
// (korvan-run.zip beside the program unless given) for some seconds, 5 unless given; Escape or closing
// the window ends it earlier.
#include "korvan/core/Exception.h"
#include "korvan/io/Stream.h"
#include "tools/CommandLine.h"
#include "tools/korvan-run/Showcase.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

namespace
{

// A number of seconds is a finite decimal of at least 0: digits with at most one point, an exponent after
// them if need be. The rest of what strtod takes ("inf", "nan", hexadecimal) is refused: "0x10" read as 16
// or "inf" as a run without an end is not what anyone typing seconds meant.
bool ReadSeconds(const std::string& text, double& seconds)
{
    const auto digitAt = [&text](size_t at)
    { return at < text.size() && std::isdigit((unsigned char)text[at]); };
    size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    size_t digits = 0;
    for (; digitAt(at); ++at)
        ++digits;
    if (at < text.size() && text[at] == '.')
        for (++at; digitAt(at); ++at)
            ++digits;
    if (digits == 0)
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E'))
    {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (!digitAt(at))
            return false;
        while (digitAt(at))
            ++at;
    }
    if (at != text.size())
        return false;
    seconds = std::strtod(text.c_str(), nullptr);
    return std::isfinite(seconds) && seconds >= 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    const QuelforTools::ToolUsage tool = {
        "korvan-run", "[--seconds SECONDS] [--archive PATH]",
        "Shows the picture and plays the chord of the archive (korvan-run.zip beside the program unless "
        "given) for some seconds, 5 unless given; Escape or closing the window ends it earlier."};
    std::string secondsText = "5";
    std::string archive = (std::filesystem::path(argv[0]).parent_path() / "korvan-run.zip").string();
    const QuelforTools::CommandLine line = QuelforTools::ReadCommandLine(
        tool, argc, argv, 0, 0, {{"--seconds", &secondsText}, {"--archive", &archive}});
    if (line.Ends())
        return line.exitStatus;
    double seconds = 0.0;
    if (!ReadSeconds(secondsText, seconds))
        return QuelforTools::RefuseCommandLine(tool, "not a number of seconds: " + secondsText);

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
