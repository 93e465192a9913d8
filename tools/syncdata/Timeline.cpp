// Parsing the text timeline into the engine's sync data.
#include "tools/syncdata/Timeline.h"

#include "korvan/core/Buffer.h"
#include "korvan/core/Exception.h"
#include "korvan/io/BufferStream.h"
#include "korvan/io/MemoryStream.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/studio/SyncDataFile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <unordered_map>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace Korvan::Utils::Studio;

namespace SyncTool
{

namespace
{

// The words of a line, split at blanks, and where each begins.
std::vector<std::string> Words(const std::string& line, std::vector<size_t>& starts)
{
    std::vector<std::string> words;
    size_t at = 0;
    for (;;)
    {
        size_t first = line.find_first_not_of(" \t\r", at);
        if (first == std::string::npos)
            break;
        at = line.find_first_of(" \t\r", first);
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
    Parser(SyncData* data) : data(data), probes(ProbeProxy::GetGlobal()), block(nullptr)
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

    void Line(int number, const std::string& raw)
    {
        this->number = number;
        std::string line = raw.substr(0, raw.find('#'));
        // The engine's names end at a NUL byte: a<NUL>b would become a, a<NUL>b and a<NUL>c one probe.
        const size_t nul = line.find('\0');
        if (nul != std::string::npos)
            Fail("a NUL byte at column " + std::to_string(nul + 1));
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
            Fail("unknown statement '" + words[0] + "'");
    }

private:
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw TimelineError("line " + std::to_string(number) + ": " + what);
    }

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
            Fail("not a time: '" + text + "'");
        for (size_t i = 0; i < parts.size(); ++i)
        {
            int64_t value;
            if (!ToInt64(parts[i], value) || (parts.size() == 4 && value < 0) || value > INT_MAX ||
                value < INT_MIN)
                Fail("not a time: '" + text + "'");
            total += value * (parts.size() == 4 ? units[i] : 1);
            if (total > INT_MAX || total < INT_MIN)
                Fail("time out of range: '" + text + "'");
        }
        return (int)total;
    }

    float Value(const std::string& text) const
    {
        float value;
        const char* end = text.data() + text.size();
        auto result = std::from_chars(text.data(), end, value);
        if (result.ec == std::errc::result_out_of_range && result.ptr == end && BelowFloatRange(text))
            Fail("a number too small for a float: '" + text + "'");
        if (result.ec != std::errc() || result.ptr != end)
            Fail("not a number: '" + text + "'");
        // from_chars reads "nan" and "inf" too: keys hold finite values only.
        if (!std::isfinite(value))
            Fail("not a finite number: '" + text + "'");
        return value;
    }

    void Group(const std::vector<std::string>& words)
    {
        if (words.size() < 3)
            Fail("a group needs a name and at least one track");
        if (FindGroup(words[1]))
            Fail("group '" + words[1] + "' is defined twice");
        GroupColumns made;
        for (size_t i = 2; i < words.size(); ++i)
        {
            if (!made.columns.emplace(words[i], int(i - 2)).second)
                Fail("track '" + words[i] + "' is twice in group '" + words[1] + "'");
            // The probe of a name that ends in an empty part ("x.") has no full name of its own: the file
            // would link another.
            if (words[i].back() == '.')
                Fail("track '" + words[i] +
                     "' ends in an empty part, which names no probe it can be saved as");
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
            Fail("unknown group '" + words[1] + "'");
        int start = Time(words[2]);
        int length = Time(words[3]);
        if (start == -1)
            Fail("a block cannot start at qtick -1");
        if (length <= 0)
            Fail("a block needs a length above 0");
        int slot = data->CreateBlock(start, length, group->group);
        block = data->GetBlock(slot);
        blockColumns = group;
        if (words.size() > 4)
        {
            // The name is the rest of the line after the length, blanks inside it kept.
            size_t last = line.find_last_not_of(" \t\r");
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
            Fail("track '" + words[1] + "' is not in group '" + block->group->name.GetCString() + "'");
        Key key;
        key.time = Time(words[2]);
        if (words[3] == "hold")
            key.interpolation = InterpolationModeHold;
        else if (words[3] == "linear")
            key.interpolation = InterpolationModeLinear;
        else if (words[3] == "cosine")
            key.interpolation = InterpolationModeCosine;
        else
            Fail("unknown mode '" + words[3] + "'");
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
    int number = 0;
};

std::string Bytes(SyncData* data)
{
    IO::MemoryStream stream;
    SyncDataFile::Write(data, &stream);
    return std::string(stream.GetData(), stream.GetLength());
}

} // namespace

void ParseTimeline(const std::string& text, SyncData* data)
{
    Parser parser(data);
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
        parser.Line(number, line);
    parser.Finish();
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
