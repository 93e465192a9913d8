// Writing and reading the sync data file.
#include "korvan2utils/studio/SyncDataFile.h"

#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/studio/KeptCopies.h"
#include "korvan2utils/studio/SyncData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

namespace Korvan
{
namespace Utils
{
namespace Studio
{

namespace
{

const int32_t EmptySlot = -1;

// Whether the block's end, start + length, lies past the last qtick an int holds: the studio sums a block's
// start and length in an int.
bool EndsPastAnInt(int32_t start, int32_t length)
{
    return (int64_t)start + length > INT_MAX;
}

int32_t ReadCount(IO::Stream* stream)
{
    int32_t count = stream->ReadInt32();
    if (count < 0)
        throw Exception(String::Format("a count of %d", count));
    return count;
}

int32_t ReadIndex(IO::Stream* stream, int count, const char* table)
{
    int32_t index = stream->ReadInt32();
    if (index < 0 || index >= count)
        throw Exception(String::Format("%s %d of %d", table, index, count));
    return index;
}

// Whether the text holds a NUL byte, which ends a name where the engine's strings are read as text.
bool HoldsNul(const String& text)
{
    return std::memchr(text.GetCString(), 0, text.GetLength()) != nullptr;
}

// A name of the file. The stream's strings end at a NUL byte, so a NUL inside one would cut it short
// without a word (two tracks a<NUL>b and a<NUL>c would both become a): such a name is damage.
String ReadName(IO::Stream* stream)
{
    const int start = stream->GetPosition();
    String name = stream->ReadString();
    const int length = stream->GetPosition() - start - 4;
    if (name.GetLength() != length)
        throw Exception(String::Format("a name of %d bytes with a NUL byte after its first %d", length,
                                       name.GetLength()));
    return name;
}

// Whether a probe name, as a link gives it, ends in an empty part ("", ".", ".a.", ".."): the node of such
// a part has no full name of its own (a full name stops short of an empty last part), so that a probe
// linked by it would be saved under a name that names another.
bool EndsInEmptyPart(const String& name)
{
    return name.GetLength() == 0 || name.GetChar(name.GetLength() - 1) == '.';
}

// The first position of each entry of one of the model's tables, so that the writer finds a group member's
// track or a block's group without scanning the table for it (a group of many tracks, or many groups each
// placed by a block, cost the square of their size); an entry the table lacks is at -1. The entries are
// sorted by address once and searched by halving: members mostly come in table order and entries made one
// after another lie in address order, so that each search mostly goes where the one before it went.
template <class T> class Positions
{
public:
    // The table of count entries, entry(i) the i-th.
    template <class Entries> Positions(int count, Entries entry)
    {
        entries.Reserve(count);
        for (int i = 0; i < count; ++i)
            entries.Add(Entry{entry(i), i});
        // Stable, so that of an entry twice in the table the first position comes first.
        std::stable_sort(entries.GetData(), entries.GetData() + entries.GetCount(),
                         [](const Entry& a, const Entry& b) { return std::less<T*>()(a.entry, b.entry); });
    }

    int Find(T* entry) const
    {
        const Entry* end = entries.GetData() + entries.GetCount();
        const Entry* found = std::lower_bound(
            entries.GetData(), end, entry, [](const Entry& a, T* b) { return std::less<T*>()(a.entry, b); });
        return found != end && found->entry == entry ? found->position : -1;
    }

private:
    struct Entry
    {
        T* entry;
        int position;
    };
    Array<Entry> entries;
};

// A key the show can play: of a mode the curve knows, with values that are numbers (a NaN or an infinity
// spreads into every value computed from it).
void CheckKey(const Key& key, int32_t index, int32_t pattern)
{
    if (key.interpolation != InterpolationModeHold && key.interpolation != InterpolationModeLinear &&
        key.interpolation != InterpolationModeCosine)
        throw Exception(String::Format("key %d of pattern %d has an interpolation of %d", index, pattern,
                                       key.interpolation));
    const float values[2] = {key.leftValue, key.rightValue};
    const char* const names[2] = {"left", "right"};
    for (int i = 0; i < 2; ++i)
        if (!std::isfinite(values[i]))
            throw Exception(String::Format("key %d of pattern %d has a %s value of %g", index, pattern,
                                           names[i], (double)values[i]));
}

// A pattern of the file; keys out of order or at one time are taken as setting them one by one in file
// order would take them: the latest key of a time replaces the earlier ones. A key of a mode the curve does
// not know, or of a value that is no number, is damage: the show could not play it.
Pattern* ReadPattern(IO::Stream* stream, int32_t index)
{
    Managed<Pattern> pattern(new Pattern());
    int32_t count = ReadCount(stream);
    // Room for the keys in one block; a count beyond what the bytes left can hold reserves nothing and
    // fails as it reads.
    const int64_t left = (int64_t)stream->GetLength() - stream->GetPosition();
    Array<Key> keys;
    if (count <= left / 16)
    {
        keys.Reserve(count);
        pattern->ReserveKeys(count);
    }
    bool ascending = true;
    for (int32_t i = 0; i < count; ++i)
    {
        Key key;
        key.interpolation = stream->ReadInt32();
        key.leftValue = stream->ReadFloat();
        key.rightValue = stream->ReadFloat();
        key.time = stream->ReadInt32();
        CheckKey(key, i, index);
        if (i > 0 && key.time < keys.GetLast().time)
            ascending = false;
        keys.Add(key);
    }
    // Sorted once, the keys of one time kept in file order, and then set in time order: each goes at the
    // end of the keys set so far, or replaces the last one, where a key set in front of the others would
    // move every later one (a pattern in descending time cost the square of its length).
    if (!ascending)
        std::stable_sort(keys.GetData(), keys.GetData() + keys.GetCount());
    for (int i = 0; i < keys.GetCount(); ++i)
        pattern->SetKey(keys[i]);
    pattern->AddRef();
    return pattern.Get();
}

// The rest of a block slot after its start; null for a block whose group had been removed when it was
// written, which is read whole and dropped.
Block* ReadBlock(SyncData* data, IO::Stream* stream, int32_t start)
{
    int32_t length = stream->ReadInt32();
    // A length of 0 or more also keeps the end from falling below the first qtick of an int.
    if (length < 0)
        throw Exception(
            String::Format("a length of %d, below 0: the block would end before its start", length));
    if (EndsPastAnInt(start, length))
        throw Exception(String::Format("a start of %d and a length of %d, which end past qtick %d", start,
                                       length, INT_MAX));
    int32_t groupIndex = stream->ReadInt32();
    if (groupIndex != EmptySlot && (groupIndex < 0 || groupIndex >= data->GetGroupCount()))
        throw Exception(String::Format("group %d of %d", groupIndex, data->GetGroupCount()));
    TrackGroup* group = groupIndex == EmptySlot ? nullptr : data->GetGroup(groupIndex);
    int32_t patterns = ReadCount(stream);
    if (group && patterns != group->tracks.GetCount())
        throw Exception(
            String::Format("%d patterns for the %d tracks of its group", patterns, group->tracks.GetCount()));

    // Made with no group, so that it starts without patterns; the read ones go in as they arrive.
    Managed<Block> block(new Block(start, length, nullptr));
    for (int32_t j = 0; j < patterns; ++j)
        block->patterns.Add(ReadPattern(stream, j));
    if (!group)
        return nullptr;
    block->group = group;
    block->AddRef();
    return block.Get();
}

// The probes a file's links name, in file order: each name with the track it drives. They are looked up,
// and made where missing, once the whole file is accepted, so that a refused file adds no probe.
struct Links
{
    Array<int> tracks;
    Array<String> names;
};

// Reads the file into an empty model, keeping in where the place it is reading for the message of a
// damaged file.
void ReadSections(SyncData* data, IO::Stream* stream, String& where, Links& links)
{
    where = "the track table";
    int32_t trackCount = ReadCount(stream);
    for (int32_t i = 0; i < trackCount; ++i)
    {
        where = String::Format("track %d", i);
        data->AddTrack(ReadName(stream));
    }

    where = "the track groups";
    int32_t groupCount = ReadCount(stream);
    for (int32_t g = 0; g < groupCount; ++g)
    {
        where = String::Format("track group %d", g);
        String name = ReadName(stream);
        int32_t members = ReadCount(stream);
        Array<Track*> tracks;
        for (int32_t m = 0; m < members; ++m)
            tracks.Add(data->GetTrack(ReadIndex(stream, data->GetTrackCount(), "track")));
        TrackGroup* group = data->GetGroup(data->AddGroup(name));
        group->tracks = std::move(tracks);
    }

    where = "the block slots";
    int32_t slotCount = ReadCount(stream);
    for (int32_t b = 0; b < slotCount; ++b)
    {
        where = String::Format("block slot %d", b);
        int32_t start = stream->ReadInt32();
        data->AddBlock(start == EmptySlot ? nullptr : ReadBlock(data, stream, start));
    }

    where = "the links";
    int32_t linkCount = ReadCount(stream);
    for (int32_t l = 0; l < linkCount; ++l)
    {
        where = String::Format("link %d", l);
        int32_t track = ReadIndex(stream, data->GetTrackCount(), "track");
        int32_t probeCount = ReadCount(stream);
        for (int32_t p = 0; p < probeCount; ++p)
        {
            String name = ReadName(stream);
            if (EndsInEmptyPart(name))
                throw Exception(String::Format(
                    "the name of probe %d ends in an empty part, which a probe cannot be saved under", p));
            links.tracks.Add(track);
            links.names.Add(name);
        }
    }

    // The names are the one part a file may end without.
    if (stream->GetPosition() == stream->GetLength())
        return;
    where = "the block names";
    uint32_t names = stream->ReadUInt32();
    if (names != (uint32_t)data->GetBlockCount())
        throw Exception(String::Format("%u names for %d block slots", names, data->GetBlockCount()));
    for (uint32_t n = 0; n < names; ++n)
    {
        where = String::Format("the name of block slot %u", n);
        int32_t marker = stream->ReadInt32();
        if (marker == EmptySlot)
            continue;
        stream->Seek(IO::SeekOriginCurrent, -4);
        // A block of a removed group has a name but came back as an empty slot, which keeps none.
        data->SetBlockName((int)n, ReadName(stream));
    }
    where = "its end";
    int left = stream->GetLength() - stream->GetPosition();
    if (left > 0)
        throw Exception(String::Format("%d more bytes", left));
}

} // namespace

void SyncDataFile::Write(SyncData* data, IO::Stream* stream)
{
    for (int b = 0; b < data->GetBlockCount(); ++b)
    {
        Block* block = data->GetBlock(b);
        if (!block)
            continue;
        if (block->start == EmptySlot)
            throw Exception(String::Format(
                "SyncData::Save(): Block %d starts at qtick -1, which syncdata.bin cannot store", b));
        if (block->length < 0)
            throw Exception(String::Format(
                "SyncData::Save(): Block %d has a length of %d, below 0, which syncdata.bin cannot store", b,
                block->length));
        if (EndsPastAnInt(block->start, block->length))
            throw Exception(String::Format(
                "SyncData::Save(): Block %d ends past qtick %d, which syncdata.bin cannot store", b,
                INT_MAX));
        // The reader refuses such a key: a file saved with one could not be loaded again.
        for (int j = 0; j < block->patterns.GetCount(); ++j)
        {
            const Pattern* pattern = block->patterns[j];
            for (int k = 0; k < pattern->GetKeyCount(); ++k)
            {
                try
                {
                    CheckKey(pattern->GetKey(k), k, j);
                }
                catch (const Exception& e)
                {
                    throw Exception(
                        String::Format("SyncData::Save(): Block %d has a key the show cannot play: ", b) +
                        e.GetMessage());
                }
            }
        }
    }

    // Names the reader would refuse: a name with a NUL byte, which its strings would cut short, and a probe
    // without a full name, whose link would be saved as that of another (a probe's parts hold no NUL byte:
    // the proxy splits a name as text).
    const char* const save = "SyncData::Save(): ";
    const char* const nul = "has a name with a NUL byte, which syncdata.bin cannot store";
    for (int i = 0; i < data->GetTrackCount(); ++i)
        if (HoldsNul(data->GetTrack(i)->name))
            throw Exception(String::Format("%sTrack %d %s", save, i, nul));
    for (int g = 0; g < data->GetGroupCount(); ++g)
        if (HoldsNul(data->GetGroup(g)->name))
            throw Exception(String::Format("%sTrack group %d %s", save, g, nul));
    for (int b = 0; b < data->GetBlockCount(); ++b)
        if (data->GetBlock(b) && HoldsNul(data->GetBlock(b)->name))
            throw Exception(String::Format("%sBlock %d %s", save, b, nul));
    Array<String> probeNames;
    for (int i = 0; i < data->GetTrackCount(); ++i)
    {
        const Array<Probe*>* list = data->GetLinks(data->GetTrack(i));
        for (int p = 0; list && p < list->GetCount(); ++p)
        {
            const String name = (*list)[p]->GetFullName();
            if (name.GetLength() == 0)
                throw Exception(
                    String::Format("%sTrack %d drives a probe with no full name (its last part is "
                                   "empty, or it is not in the global probe proxy), which "
                                   "syncdata.bin cannot store",
                                   save, i));
            probeNames.Add(name);
        }
    }

    const Positions<Track> trackPositions(data->GetTrackCount(), [data](int i) { return data->GetTrack(i); });
    const Positions<TrackGroup> groupPositions(data->GetGroupCount(),
                                               [data](int g) { return data->GetGroup(g); });

    stream->WriteInt32(data->GetTrackCount());
    for (int i = 0; i < data->GetTrackCount(); ++i)
        stream->WriteString(data->GetTrack(i)->name);

    stream->WriteInt32(data->GetGroupCount());
    for (int g = 0; g < data->GetGroupCount(); ++g)
    {
        TrackGroup* group = data->GetGroup(g);
        stream->WriteString(group->name);
        stream->WriteInt32(group->tracks.GetCount());
        for (int m = 0; m < group->tracks.GetCount(); ++m)
            stream->WriteInt32(trackPositions.Find(group->tracks[m]));
    }

    stream->WriteInt32(data->GetBlockCount());
    for (int b = 0; b < data->GetBlockCount(); ++b)
    {
        Block* block = data->GetBlock(b);
        if (!block)
        {
            stream->WriteInt32(EmptySlot);
            continue;
        }
        stream->WriteInt32(block->start);
        stream->WriteInt32(block->length);
        stream->WriteInt32(groupPositions.Find(block->group));
        stream->WriteInt32(block->patterns.GetCount());
        for (int j = 0; j < block->patterns.GetCount(); ++j)
        {
            Pattern* pattern = block->patterns[j];
            stream->WriteInt32(pattern->GetKeyCount());
            for (int k = 0; k < pattern->GetKeyCount(); ++k)
            {
                const Key& key = pattern->GetKey(k);
                stream->WriteInt32(key.interpolation);
                stream->WriteFloat(key.leftValue);
                stream->WriteFloat(key.rightValue);
                stream->WriteInt32(key.time);
            }
        }
    }

    // In track-table order, so that the same model always gives the same bytes.
    int linked = 0;
    for (int i = 0; i < data->GetTrackCount(); ++i)
        if (data->GetLinks(data->GetTrack(i)))
            ++linked;
    stream->WriteInt32(linked);
    int probeName = 0;
    for (int i = 0; i < data->GetTrackCount(); ++i)
    {
        const Array<Probe*>* list = data->GetLinks(data->GetTrack(i));
        if (!list)
            continue;
        stream->WriteInt32(i);
        stream->WriteInt32(list->GetCount());
        for (int p = 0; p < list->GetCount(); ++p)
            stream->WriteString(probeNames[probeName++]);
    }

    stream->WriteUInt32((uint32_t)data->GetBlockCount());
    for (int b = 0; b < data->GetBlockCount(); ++b)
    {
        Block* block = data->GetBlock(b);
        if (block)
            stream->WriteString(block->name);
        else
            stream->WriteInt32(EmptySlot);
    }
}

void SyncDataFile::Read(SyncData* data, IO::Stream* stream, IO::FileSystem* folder)
{
    SyncData read;
    String where;
    Links links;
    try
    {
        ReadSections(&read, stream, where, links);
    }
    catch (const Exception& e)
    {
        // A save cut off while it wrote the file in place leaves it damaged and a whole copy of its old
        // bytes beside it, which the user would not otherwise know to look for.
        const String kept = folder ? KeptCopiesNote(folder, "syncdata.bin") : String();
        throw Exception("SyncData::Load(): syncdata.bin is damaged in " + where + ": " + e.GetMessage() +
                        (kept.GetLength() > 0 ? "; " + kept : String()));
    }
    // The proxy is asked for before the model changes: without one the load fails and leaves it as it
    // was. The links go straight into the model that took the file's tables, so that the map of links is
    // built once. A second link of the same track adds its probes to the first, as linking does.
    ProbeProxy* probes = links.names.GetCount() > 0 ? ProbeProxy::GetGlobal() : nullptr;
    data->Take(read);
    for (int i = 0; i < links.names.GetCount(); ++i)
        data->LinkProbe(links.tracks[i], probes->GetProbe(links.names[i]));
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
