// Reading the table of sections and writing the timeline that follows it.
#include "tools/quelfor-score/Sections.h"
#include "tools/LineReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <sstream>

namespace QuelforScore
{

const std::vector<std::string>& Arrangements()
{
    static const std::vector<std::string> names = {"intro", "groove", "drive", "break", "peak", "outro"};
    return names;
}

// The table's lines as they come: each is a section that follows the ones before it.
class SectionsReader::Table
{
public:
    Table() : reader([this](int64_t number, const std::string& line) { Line(number, line); }) {}

    void Line(int64_t number, const std::string& line)
    {
        auto fail = [number](const std::string& what)
        { throw SectionError("line " + std::to_string(number) + ": " + what); };
        std::istringstream words(line);
        std::string first;
        if (!(words >> first))
            return;
        Section section;
        std::istringstream all(line);
        std::string extra;
        if (!(all >> section.bar >> section.bars >> section.part >> section.music) || (all >> extra))
            fail("a section is BAR BARS PART MUSIC");
        int expected = sections.empty() ? 0 : sections.back().EndBar();
        if (section.bar != expected)
            fail("the section starts at bar " + std::to_string(section.bar) + ", not at bar " +
                 std::to_string(expected));
        if (section.bars <= 0)
            fail("a section needs at least one bar");
        const int64_t end = static_cast<int64_t>(section.bar) + section.bars;
        if (end > LastBar)
            fail("the section ends at bar " + std::to_string(end) + ", past bar " + std::to_string(LastBar) +
                 ", the last that a timeline holds");
        if (section.part < 1 || section.part > 7)
            fail("part " + std::to_string(section.part) + " is not 1 to 7");
        const auto& known = Arrangements();
        if (std::find(known.begin(), known.end(), section.music) == known.end())
            fail("unknown music " + QuelforTools::Quote(section.music));
        sections.push_back(section);
    }

    std::vector<Section> sections;
    QuelforTools::LineReader<SectionError> reader;
};

SectionsReader::SectionsReader() : table(new Table) {}

SectionsReader::~SectionsReader() = default;

void SectionsReader::Read(const char* bytes, size_t size)
{
    table->reader.Read(bytes, size);
}

std::vector<Section> SectionsReader::Finish()
{
    table->reader.Finish();
    std::vector<Section>& sections = table->sections;
    if (sections.empty())
        throw SectionError("no sections");
    const Section& last = sections.back();
    if (last.EndBar() * QticksPerBar <= ShowQticks)
        throw SectionError("the sections end at bar " + std::to_string(last.EndBar()) +
                           ", before the show does");
    return sections;
}

std::vector<Section> ParseSections(const std::string& text)
{
    SectionsReader reader;
    reader.Read(text.data(), text.size());
    return reader.Finish();
}

bool FitsAFloat(double value)
{
    // Below the halfway point between the largest float and the next power of two, a value rounds to a
    // finite float; from it on, to an infinity.
    static const double limit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    return std::fabs(value) < limit;
}

std::string ValueText(double value)
{
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, static_cast<float>(value));
    const std::string s(text, written.ptr);
    return s == "-0" ? "0" : s;
}

double BarSeconds(double bar)
{
    return bar * BeatsPerBar * 60.0 / BeatsPerMinute;
}

std::string PartTimeline(const std::vector<Section>& sections)
{
    // The part key's block starts a beat early and ends a beat after the sections, so that it is active
    // (a block is not at its exact start) over the whole show.
    const int lead = QticksPerBeat;
    const int end = sections.back().EndBar() * QticksPerBar;
    std::ostringstream out;
    out << "# Made by quelfor-timeline from the table of sections.\n";
    out << "group Part Part\n";
    out << "block Part " << -lead << " " << end + 2 * lead << " Parts\n";
    for (size_t i = 0; i < sections.size(); ++i)
        out << "key Part " << (i == 0 ? 0 : sections[i].bar * QticksPerBar + lead) << " hold "
            << sections[i].part << "\n";
    // Each section's clock runs a qtick past the section's end: on the section's last qtick the part key
    // still names the section's part (a hold key takes effect just after its time), and so does its clock,
    // where both blocks would be inactive if they abutted. Past it the next section's block, later in the
    // list, sets the clock.
    out << "group EffectTime EffectTime\n";
    for (const Section& s : sections)
    {
        out << "block EffectTime " << s.bar * QticksPerBar << " " << s.bars * QticksPerBar + 1 << " Part "
            << s.part << " (" << s.music << ")\n";
        out << "key EffectTime 0 linear 0\n";
        out << "key EffectTime " << s.bars * QticksPerBar << " linear " << ValueText(BarSeconds(s.bars))
            << "\n";
    }
    return out.str();
}

} // namespace QuelforScore
