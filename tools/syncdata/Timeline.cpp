// Parsing the text timeline into the engine's sync data.
#include "tools/syncdata/Timeline.h"

#include "korvan/core/Buffer.h"
#include "korvan/core/Exception.h"
#include "korvan/io/BufferStream.h"
#include "korvan/io/MemoryStream.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/studio/SyncDataFile.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <sstream>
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

class Parser
{
public:
    Parser(SyncData* data) : data(data), probes(ProbeProxy::GetGlobal()), block(nullptr) {}

    void Line(int number, const std::string& raw)
    {
        this->number = number;
        std::string line = raw.substr(0, raw.find('#'));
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

    TrackGroup* FindGroup(const std::string& name) const
    {
        for (int g = 0; g < data->GetGroupCount(); ++g)
            if (data->GetGroup(g)->name == name.c_str())
                return data->GetGroup(g);
        return nullptr;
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
        for (size_t i = 2; i < words.size(); ++i)
            for (size_t j = 2; j < i; ++j)
                if (words[i] == words[j])
                    Fail("track '" + words[i] + "' is twice in group '" + words[1] + "'");
        TrackGroup* group = data->GetGroup(data->AddGroup(words[1].c_str()));
        for (size_t i = 2; i < words.size(); ++i)
        {
            int track = data->AddTrack(words[i].c_str());
            data->LinkProbe(track, probes->GetProbe(words[i].c_str()));
            group->tracks.Add(data->GetTrack(track));
        }
    }

    void Block(const std::vector<std::string>& words, const std::string& line,
               const std::vector<size_t>& starts)
    {
        if (words.size() < 4)
            Fail("a block needs a group, a start and a length");
        TrackGroup* group = FindGroup(words[1]);
        if (!group)
            Fail("unknown group '" + words[1] + "'");
        int start = Time(words[2]);
        int length = Time(words[3]);
        if (start == -1)
            Fail("a block cannot start at qtick -1");
        if (length <= 0)
            Fail("a block needs a length above 0");
        int slot = data->CreateBlock(start, length, group);
        block = data->GetBlock(slot);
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
        int column = -1;
        for (int j = 0; j < block->group->tracks.GetCount(); ++j)
            if (block->group->tracks[j]->name == words[1].c_str())
                column = j;
        if (column < 0)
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
        block->patterns[column]->SetKey(key);
    }

    SyncData* data;
    ProbeProxy* probes;
    Studio::Block* block;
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
