// Parsing the text timeline into the engine's sync data.
#include "tools/syncdata/Timeline.h"

#include "korvan/core/Buffer.h"
#include "korvan/core/Exception.h"
#include "korvan/io/BufferStream.h"
#include "korvan/io/MemoryStream.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/studio/SyncDataFile.h"
#include "tools/LineReader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <unordered_map>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace Korvan::Utils::Studio;

namespace SyncTool
{

namespace
{

// Spaces and tabs: the reader ends a line at a CR, so that no line holds one.
const char* const Blanks = " \t";

using QuelforTools::Quote;

[[noreturn]] void Fail(int64_t line, const std::string& what)
{
    throw TimelineError("line " + std::to_string(line) + ": " + what);
}

// The words of a line, split at blanks, and where each begins.
std::vector<std::string> Words(const std::string& line, std::vector<size_t>& starts)
{
    std::vector<std::string> words;
    size_t at = 0;
    for (;;)
    {
        size_t first = line.find_first_not_of(Blanks, at);
        if (first == std::string::npos)
            break;
        at = line.find_first_of(Blanks, first);
        words.push_back(line.substr(first, at == std::string::npos ? std::string::npos : at - first));
        starts.push_back(first);
        if (at == std::string::npos)
            break;
    }
    return words;
}

bool ToInt64(const std::string& text, int64_t& value)
{
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// Whether a number that from_chars found outside a float's range (its text is a number, its digits not all
// zero) lies below that range rather than above it: the first significant digit stands after the units,
// once the exponent has moved the point.
bool BelowFloatRange(const std::string& text)
{
    const size_t e = text.find_first_of("eE");
    const std::string digits = text.substr(0, e);
    const size_t point = std::min(digits.find('.'), digits.size());
    const size_t first = digits.find_first_of("123456789");
    if (first == std::string::npos)
        return false;
    // The power of ten of that digit before the exponent.
    const int64_t order = first < point ? int64_t(point - first) - 1 : -int64_t(first - point);
    if (e == std::string::npos)
        return order < 0;
    std::string exponent = text.substr(e + 1);
    if (!exponent.empty() && exponent[0] == '+')
        exponent.erase(0, 1);
    int64_t power;
    // An exponent beyond 64 bits says by its sign alone.
    if (!ToInt64(exponent, power))
        return !exponent.empty() && exponent[0] == '-';
    return power < -order;
}

// The columns of a group's tracks by name, so that a key finds its track at once.
struct GroupColumns
{
    TrackGroup* group;
    std::unordered_map<std::string, int> columns;
};

// A key as its line gave it; the keys of each pattern are set once the whole timeline is read.
struct PendingKey
{
    Pattern* pattern;
    Key key;
};

class Parser
{
public:
    // The groups the sync data has already are found by name as well: the first of a name, and in it the
    // last track of a name.
    Parser(SyncData* data, GroupCheck check)
        : data(data), probes(ProbeProxy::GetGlobal()), block(nullptr), check(std::move(check))
    {
        for (int g = 0; g < data->GetGroupCount(); ++g)
        {
            TrackGroup* group = data->GetGroup(g);
            auto made = groups.emplace(group->name.GetCString(), GroupColumns{group, {}});
            if (!made.second)
                continue;
            for (int j = 0; j < group->tracks.GetCount(); ++j)
                made.first->second.columns[group->tracks[j]->name.GetCString()] = j;
        }
    }

    // A line without its end and its comment; the reader has refused a NUL byte in it.
    void Line(int64_t number, const std::string& line)
    {
        this->number = number;
        std::vector<size_t> starts;
        std::vector<std::string> words = Words(line, starts);
        if (words.empty())
            return;
        if (words[0] == "group")
            Group(words);
        else if (words[0] == "block")
            Block(words, line, starts);
        else if (words[0] == "key")
            KeyLine(words);
        else
            Fail("unknown statement " + Quote(words[0]));
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { SyncTool::Fail(number, what); }

    // The group of that name, or null.
    GroupColumns* FindGroup(const std::string& name)
    {
        auto found = groups.find(name);
        return found == groups.end() ? nullptr : &found->second;
    }

    // Qticks, or bar:beat:tick:qtick.
    int Time(const std::string& text) const
    {
        int64_t total = 0;
        std::vector<std::string> parts;
        size_t from = 0;
        for (;;)
        {
            size_t colon = text.find(':', from);
            parts.push_back(text.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
            if (colon == std::string::npos)
                break;
            from = colon + 1;
        }
        static const int64_t units[] = {64, 16, 4, 1};
        if (parts.size() != 1 && parts.size() != 4)
            Fail("not a time: " + Quote(text));
        for (size_t i = 0; i < parts.size(); ++i)
        {
            int64_t value;
            if (!ToInt64(parts[i], value) || (parts.size() == 4 && value < 0) || value > INT_MAX ||
                value < INT_MIN)
                Fail("not a time: " + Quote(text));
            total += value * (parts.size() == 4 ? units[i] : 1);
            if (total > INT_MAX || total < INT_MIN)
                Fail("time out of range: " + Quote(text));
        }
        return (int)total;
    }

    float Value(const std::string& text) const
    {
        float value;
        const char* end = text.data() + text.size();
        auto result = std::from_chars(text.data(), end, value);
        if (result.ec == std::errc::result_out_of_range && result.ptr == end)
            Fail(std::string("a number too ") + (BelowFloatRange(text) ? "small" : "large") +
                 " for a float: " + Quote(text));
        if (result.ec != std::errc() || result.ptr != end)
            Fail("not a number: " + Quote(text));
        // from_chars reads "nan" and "inf" too: keys hold finite values only.
        if (!std::isfinite(value))
            Fail("not a finite number: " + Quote(text));
        return value;
    }

    void Group(const std::vector<std::string>& words)
    {
        if (words.size() < 3)
            Fail("a group needs a name and at least one track");
        if (check)
        {
            const std::string refused =
                check(words[1], std::vector<std::string>(words.begin() + 2, words.end()));
            if (!refused.empty())
                Fail(refused);
        }
        if (FindGroup(words[1]))
            Fail("group " + Quote(words[1]) + " is defined twice");
        GroupColumns made;
        for (size_t i = 2; i < words.size(); ++i)
        {
            if (!made.columns.emplace(words[i], int(i - 2)).second)
                Fail("track " + Quote(words[i]) + " is twice in group " + Quote(words[1]));
            // The probe of a name that ends in an empty part ("x.") has no full name of its own: the file
            // would link another.
            if (words[i].back() == '.')
                Fail("track " + Quote(words[i]) +
                     " ends in an empty part, which names no probe it can be saved as");
        }
        made.group = data->GetGroup(data->AddGroup(words[1].c_str()));
        for (size_t i = 2; i < words.size(); ++i)
        {
            int track = data->AddTrack(words[i].c_str());
            data->LinkProbe(track, probes->GetProbe(words[i].c_str()));
            made.group->tracks.Add(data->GetTrack(track));
        }
        groups.emplace(words[1], std::move(made));
    }

    void Block(const std::vector<std::string>& words, const std::string& line,
               const std::vector<size_t>& starts)
    {
        if (words.size() < 4)
            Fail("a block needs a group, a start and a length");
        GroupColumns* group = FindGroup(words[1]);
        if (!group)
            Fail("unknown group " + Quote(words[1]));
        int start = Time(words[2]);
        int length = Time(words[3]);
        if (start == -1)
            Fail("a block cannot start at qtick -1");
        if (length <= 0)
            Fail("a block needs a length above 0");
        // The studio and the file's reader take a block's end, start + length, for an int.
        const int64_t blockEnd = int64_t(start) + length;
        if (blockEnd > INT_MAX)
            Fail("a block cannot end past qtick " + std::to_string(INT_MAX) + ": it ends at " +
                 std::to_string(blockEnd));
        int slot = data->CreateBlock(start, length, group->group);
        block = data->GetBlock(slot);
        blockColumns = group;
        if (words.size() > 4)
        {
            // The name is the rest of the line after the length, blanks inside it kept.
            size_t last = line.find_last_not_of(Blanks);
            data->SetBlockName(slot, line.substr(starts[4], last - starts[4] + 1).c_str());
        }
    }

    void KeyLine(const std::vector<std::string>& words)
    {
        if (words.size() != 5 && words.size() != 6)
            Fail("a key needs a track, a time, a mode and one or two values");
        if (!block)
            Fail("a key before any block");
        auto column = blockColumns->columns.find(words[1]);
        if (column == blockColumns->columns.end())
            Fail("track " + Quote(words[1]) + " is not in group " + Quote(block->group->name.GetCString()));
        Key key;
        key.time = Time(words[2]);
        if (words[3] == "hold")
            key.interpolation = InterpolationModeHold;
        else if (words[3] == "linear")
            key.interpolation = InterpolationModeLinear;
        else if (words[3] == "cosine")
            key.interpolation = InterpolationModeCosine;
        else
            Fail("unknown mode " + Quote(words[3]));
        key.leftValue = Value(words[4]);
        key.rightValue = words.size() == 6 ? Value(words[5]) : key.leftValue;
        keys.push_back(PendingKey{block->patterns[column->second], key});
    }

public:
    // Sets the keys of every pattern, each pattern's in time order and those of one time in line order, so
    // that the last of a time replaces the others, as setting them line by line would. Set one by one as
    // they come, keys in falling time would each move every later one.
    void Finish()
    {
        std::stable_sort(keys.begin(), keys.end(),
                         [](const PendingKey& a, const PendingKey& b)
                         {
                             if (a.pattern != b.pattern)
                                 return std::less<Pattern*>()(a.pattern, b.pattern);
                             return a.key.time < b.key.time;
                         });
        for (const PendingKey& pending : keys)
            pending.pattern->SetKey(pending.key);
        keys.clear();
    }

private:
    SyncData* data;
    ProbeProxy* probes;
    Studio::Block* block;
    GroupColumns* blockColumns = nullptr;
    // By name; the map's entries stay where they are as it grows.
    std::unordered_map<std::string, GroupColumns> groups;
    std::vector<PendingKey> keys;
    int64_t number = 0;
    GroupCheck check;
};

std::string Bytes(SyncData* data)
{
    IO::MemoryStream stream;
    SyncDataFile::Write(data, &stream);
    return std::string(stream.GetData(), stream.GetLength());
}

} // namespace

// The parser fed by the tools' line reader.
class TimelineReader::Lines
{
public:
    Lines(SyncData* data, GroupCheck check)
        : parser(data, std::move(check)),
          reader([this](int64_t number, const std::string& line) { parser.Line(number, line); })
    {
    }

    Parser parser;
    QuelforTools::LineReader<TimelineError> reader;
};

TimelineReader::TimelineReader(SyncData* data, GroupCheck check) : lines(new Lines(data, std::move(check))) {}

TimelineReader::~TimelineReader() = default;

void TimelineReader::Read(const char* bytes, size_t size)
{
    lines->reader.Read(bytes, size);
}

void TimelineReader::Finish()
{
    lines->reader.Finish();
    lines->parser.Finish();
}

void ParseTimeline(const std::string& text, SyncData* data)
{
    TimelineReader reader(data);
    reader.Read(text.data(), text.size());
    reader.Finish();
}

std::string WriteChecked(SyncData* data)
{
    std::string bytes = Bytes(data);
    Buffer* buffer = new Buffer((int)bytes.size());
    std::memcpy(buffer->GetData(), bytes.data(), bytes.size());
    BufferStream stream(buffer);
    buffer->Release();
    SyncData loaded;
    SyncDataFile::Read(&loaded, &stream);
    if (Bytes(&loaded) != bytes)
        throw TimelineError("the written sync data does not read back into the same bytes");
    return bytes;
}

} // namespace SyncTool
