// The show's table of sections in bars, which both the music and the timeline's part key are made from.
#pragma once

#include <climits>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace QuelforScore
{

const double BeatsPerMinute = 140.0;
const int BeatsPerBar = 4;
const int QticksPerBeat = 16;
const int QticksPerBar = BeatsPerBar * QticksPerBeat;
// The show's length in seconds and in qticks (230 s at 140 beats a minute).
const double ShowSeconds = 230.0;
const int ShowQticks = 8587;

// The last bar that the sections may end at. The timeline's times are ints, and its blocks over the whole
// show start a beat before the show and are two beats longer than the sections.
const int LastBar = (INT_MAX - 2 * QticksPerBeat) / QticksPerBar;

struct Section
{
    int bar;           // the first bar, from 0
    int bars;          // how many
    int part;          // the part key shown, 1 to 7
    std::string music; // the arrangement's name

    // The bar it ends at, the first of the next section.
    int EndBar() const { return bar + bars; }
};

class SectionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The arrangements the music knows.
const std::vector<std::string>& Arrangements();

// Reads the table: one section a line ("BAR BARS PART MUSIC"), '#' starts a comment, its lines read by the
// tools' line reader (tools/LineReader.h). The sections follow each other without gaps from bar 0, parts
// are 1 to 7, the arrangements known, and the last one reaches past the show's end, at the last bar a
// timeline holds (LastBar) or before it. Throws SectionError "line N: ..." otherwise.
std::vector<Section> ParseSections(const std::string& text);

// ParseSections on a table that comes in pieces as it is read, each line taken once its end has come.
class SectionsReader
{
public:
    SectionsReader();
    ~SectionsReader();

    // The next bytes of the table.
    void Read(const char* bytes, size_t size);
    // The end of the table: its sections.
    std::vector<Section> Finish();

private:
    class Table;
    std::unique_ptr<Table> table;
};

// The groups that PartTimeline keys, the part key's and the parts' clocks'.
const char* const PartGroups[] = {"Part", "EffectTime"};

// Whether a value is one that the timeline takes: one that rounds to a finite float.
bool FitsAFloat(double value);

// A value, one that fits a float, as the timeline's text writes it: the shortest text that reads back as the
// float nearest to it.
std::string ValueText(double value);

// Seconds from the show's start to the start of a bar.
double BarSeconds(double bar);

// The timeline statements of the part key ("Part", one block over the whole show, a hold key per
// section) and of "EffectTime" (a block per section, rising in seconds from 0), in the text of syncdata.
std::string PartTimeline(const std::vector<Section>& sections);

} // namespace QuelforScore
