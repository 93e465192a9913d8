// quelfor-timeline SECTIONS TIMELINE OUTPUT: the show's text timeline, the part key and the parts' clocks
// made from the table of sections followed by the rest of the timeline as written.
#include "tools/quelfor-score/Sections.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

bool Read(const char* path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
    return static_cast<bool>(in);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: quelfor-timeline SECTIONS TIMELINE OUTPUT\n");
        return 2;
    }
    std::string sections, rest;
    if (!Read(argv[1], sections) || !Read(argv[2], rest))
    {
        std::fprintf(stderr, "quelfor-timeline: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    std::string text;
    try
    {
        text = QuelforScore::PartTimeline(QuelforScore::ParseSections(sections)) + "\n" + rest;
    }
    catch (const QuelforScore::SectionError& e)
    {
        std::fprintf(stderr, "quelfor-timeline: %s: %s\n", argv[1], e.what());
        return 1;
    }
    const std::string output = argv[3], partial = output + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out)
        {
            std::fprintf(stderr, "quelfor-timeline: cannot write %s\n", partial.c_str());
            return 1;
        }
    }
    std::filesystem::rename(partial, output);
    return 0;
}
