// quelfor-timeline SECTIONS STAGING TIMELINE OUTPUT: the show's text timeline: the part key and the parts'
// clocks made from the table of sections, the cameras' shots and the probes' rhythm made from the staging,
// then the rest of the timeline as written, which the timeline's own parser has taken after them: the
// timeline written is one that syncdata takes. Each text is read as it comes by the tools' line reader.
#include "korvan/core/Exception.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "tools/CommandLine.h"
#include "tools/LineReader.h"
#include "tools/SaveFile.h"
#include "tools/quelfor-score/Sections.h"
#include "tools/quelfor-score/Staging.h"
#include "tools/syncdata/Timeline.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace
{

const char* const Tool = "quelfor-timeline";

// The file read into its reader as it comes, or false with errno saying why.
template <class Reader> bool Read(const char* path, Reader& reader)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), &std::fclose);
    if (!file)
        return false;
    const bool read = QuelforTools::ReadInto(file.get(), reader);
    const int reason = errno;
    file.reset();
    errno = reason;
    return read;
}

// The rest of the timeline: parsed by the timeline's own parser after what the sections and the staging
// made, so that it is refused on its own lines, and kept as it is written but for a byte order mark at its
// start, which would be text in the middle of the made timeline.
class Rest
{
public:
    Rest(Korvan::Utils::Studio::SyncData* data, SyncTool::GroupCheck check) : reader(data, std::move(check))
    {
    }

    void Read(const char* bytes, size_t size)
    {
        text.append(bytes, size);
        reader.Read(bytes, size);
    }

    std::string Finish()
    {
        reader.Finish();
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            text.erase(0, 3);
        return text;
    }

private:
    std::string text;
    SyncTool::TimelineReader reader;
};

// Refuses the rest's group statements that define a group or a track that the sections or the staging
// define already: syncdata would refuse the group far down the made timeline, and take a track twice.
SyncTool::GroupCheck Defined(const char* sectionsPath, const char* stagingPath,
                             const QuelforScore::StagingNames& staging)
{
    // What the table or the staging made of the name already, said of a group or a track of the rest.
    const auto madeAlready = [=](const char* kind, const std::string& name,
                                 const std::map<std::string, int>& defined) -> std::string
    {
        for (const char* made : QuelforScore::PartGroups)
            if (name == made)
                return std::string(kind) + " " + QuelforTools::Quote(name) +
                       " is made from the table of sections " + sectionsPath;
        const auto found = defined.find(name);
        if (found != defined.end())
            return std::string(kind) + " " + QuelforTools::Quote(name) + " is defined in " + stagingPath +
                   " too, on line " + std::to_string(found->second);
        return "";
    };
    return [=](const std::string& group, const std::vector<std::string>& tracks) -> std::string
    {
        std::string refused = madeAlready("group", group, staging.groups);
        for (size_t t = 0; refused.empty() && t < tracks.size(); ++t)
            refused = madeAlready("track", tracks[t], staging.tracks);
        return refused;
    };
}

} // namespace

int main(int argc, char** argv)
{
    const QuelforTools::ToolUsage tool = {
        Tool, "SECTIONS STAGING TIMELINE OUTPUT",
        "Writes the show's text timeline: the part key and the parts' clocks from the table of sections, the "
        "cameras' shots and the probes' rhythm from the staging, then the rest of the timeline as written."};
    QuelforTools::CommandLine line = QuelforTools::ReadCommandLine(tool, argc, argv, 4, 4);
    if (line.Ends())
        return line.exitStatus;
    const char* const sectionsPath = line.operands[0].c_str();
    const char* const stagingPath = line.operands[1].c_str();
    const char* const restPath = line.operands[2].c_str();
    const char* const output = line.operands[3].c_str();
    if (QuelforTools::OutputIsAnInput(tool, output, {sectionsPath, stagingPath, restPath}))
        return 1;
    std::string text;
    const char* reading = sectionsPath;
    try
    {
        QuelforScore::SectionsReader sectionsReader;
        if (!Read(sectionsPath, sectionsReader))
            throw std::system_error(errno, std::generic_category());
        const std::vector<QuelforScore::Section> sections = sectionsReader.Finish();
        reading = stagingPath;
        QuelforScore::StagingReader stagingReader(sections);
        if (!Read(stagingPath, stagingReader))
            throw std::system_error(errno, std::generic_category());
        text = QuelforScore::PartTimeline(sections) + "\n" + stagingReader.Finish() + "\n";

        // What syncdata makes of the made timeline, the rest read after the rest of it.
        Korvan::Utils::ProbeProxy probes;
        probes.SetGlobal();
        Korvan::Utils::Studio::SyncData data;
        SyncTool::ParseTimeline(text, &data);
        reading = restPath;
        Rest rest(&data, Defined(sectionsPath, stagingPath, stagingReader.Names()));
        if (!Read(restPath, rest))
            throw std::system_error(errno, std::generic_category());
        text += rest.Finish();
        SyncTool::WriteChecked(&data);
    }
    catch (const std::system_error& e)
    {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", Tool, reading, std::strerror(e.code().value()));
        return 1;
    }
    catch (const std::runtime_error& e)
    {
        std::fprintf(stderr, "%s: %s: %s\n", Tool, reading, e.what());
        return 1;
    }
    catch (const Korvan::Exception& e)
    {
        std::fprintf(stderr, "%s: %s: %s\n", Tool, reading, e.GetMessage().GetCString());
        return 1;
    }
    catch (const std::bad_alloc&)
    {
        std::fprintf(stderr, "%s: %s: not enough memory for the timeline\n", Tool, reading);
        return 1;
    }
    try
    {
        QuelforTools::SaveFile(output, text);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s: %s\n", Tool, e.what());
        return 1;
    }
    return 0;
}
