// quelfor-timeline SECTIONS STAGING TIMELINE OUTPUT: the show's text timeline: the part key and the parts'
// clocks made from the table of sections, the cameras' shots and the probes' rhythm made from the staging,
// then the rest of the timeline as written.
#include "tools/CommandLine.h"
#include "tools/SaveFile.h"
#include "tools/quelfor-score/Sections.h"
#include "tools/quelfor-score/Staging.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// The whole file, or false with errno saying why. A folder opens as a file would, and only reading it
// fails: a stream that took the failed read for the end gave an empty table, staging or rest.
bool Read(const char* path, std::string& text)
{
    std::FILE* file = std::fopen(path, "rb");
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
    const QuelforTools::ToolUsage tool = {
        "quelfor-timeline", "SECTIONS STAGING TIMELINE OUTPUT",
        "Writes the show's text timeline: the part key and the parts' clocks from the table of sections, the "
        "cameras' shots and the probes' rhythm from the staging, then the rest of the timeline as written."};
    QuelforTools::CommandLine line = QuelforTools::ReadCommandLine(tool, argc, argv, 4, 4);
    if (line.Ends())
        return line.exitStatus;
    // From here on the operands stand alone where the words stood, options and "--" taken out.
    std::vector<char*> operands = {argv[0]};
    for (std::string& operand : line.operands)
        operands.push_back(operand.data());
    argv = operands.data();
    if (QuelforTools::OutputIsAnInput(tool, argv[4], {argv[1], argv[2], argv[3]}))
        return 1;
    std::string sectionsText, staging, rest;
    for (auto [path, text] : {std::make_pair(argv[1], &sectionsText), std::make_pair(argv[2], &staging),
                              std::make_pair(argv[3], &rest)})
        if (!Read(path, *text))
        {
            std::fprintf(stderr, "quelfor-timeline: cannot read %s: %s\n", path, std::strerror(errno));
            return 1;
        }
    std::string text;
    const char* reading = argv[1];
    try
    {
        const std::vector<QuelforScore::Section> sections = QuelforScore::ParseSections(sectionsText);
        reading = argv[2];
        text = QuelforScore::PartTimeline(sections) + "\n" +
               QuelforScore::StagingTimeline(sections, staging) + "\n" + rest;
    }
    catch (const std::runtime_error& e)
    {
        std::fprintf(stderr, "quelfor-timeline: %s: %s\n", reading, e.what());
        return 1;
    }
    try
    {
        QuelforTools::SaveFile(argv[4], text);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "quelfor-timeline: %s\n", e.what());
        return 1;
    }
    return 0;
}
