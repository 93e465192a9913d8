// The sync data model and its evaluation into the probes.
#include "korvan2utils/studio/SyncData.h"

#include "korvan/core/Exception.h"
#include "korvan/core/Iterator.h"
#include "korvan/core/Managed.h"
#include "korvan/io/MemoryStream.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/studio/SyncDataFile.h"

#include <cstdint>

namespace Korvan
{
namespace Utils
{
namespace Studio
{

// Holds the timeline model and turns a time into probe values. Tracks, groups and blocks sit in
// arrays addressed by index, while links map a track's pointer to a heap-allocated list of probes.
// Apply goes from an active block to its group, pairs the group's tracks with the block's patterns
// by position, and sends each result through the links. Removed groups and cleared tracks move to
// the retired lists, which only the destructor frees. Saving and loading pass through
// SyncDataFile, which reads into a second SyncData and hands it over with Take.
SyncData::SyncData() {}

SyncData::~SyncData()
{
    // Must come first: it moves the live groups and tracks into the retired lists, so the two
    // loops below free those as well.
    Clear();
    for (int i = 0; i < retiredGroups.GetCount(); ++i)
        retiredGroups[i]->Release();
    for (int i = 0; i < retiredTracks.GetCount(); ++i)
        delete retiredTracks[i];
}

int SyncData::AddTrack(String name)
{
    return tracks.Add(new Track(name));
}

int SyncData::AddGroup(String name)
{
    TrackGroup* group = new TrackGroup();
    group->name = name;
    return groups.Add(group);
}

void SyncData::RemoveGroup(TrackGroup* group)
{
    // Remove throws for an unknown group, so it precedes the Add; a group retired twice would be
    // released twice.
    groups.Remove(group);
    retiredGroups.Add(group);
    for (int i = 0; i < blocks.GetCount(); ++i)
        if (blocks[i] && blocks[i]->group == group)
            RemoveBlock(i);
}

void SyncData::LinkProbe(int track, Probe* probe)
{
    Array<Probe*>* list = nullptr;
    // The list is made with its first probe, so GetLinks never returns an empty one. Linking the
    // same probe twice stores it twice.
    if (!links.TryGetValue(tracks[track], list))
    {
        list = new Array<Probe*>();
        links.Add(tracks[track], list);
    }
    list->Add(probe);
}

const Array<Probe*>* SyncData::GetLinks(Track* track) const
{
    Array<Probe*>* list = nullptr;
    return links.TryGetValue(track, list) ? list : nullptr;
}

int SyncData::AddBlock(Block* block)
{
    return blocks.Add(block);
}

int SyncData::CreateBlock(int start, int length, TrackGroup* group)
{
    return blocks.Add(new Block(start, length, group));
}

void SyncData::SetBlockName(int index, String name)
{
    if (index < 0 || index >= blocks.GetCount())
        throw Exception(String::Format("SyncData::SetBlockName(): No block slot %d; the sync data has %d",
                                       index, blocks.GetCount()));
    // An empty slot in range is skipped quietly; the file reader relies on this for names of
    // blocks it dropped.
    if (blocks[index])
        blocks[index]->name = name;
}

void SyncData::MoveBlock(int index, int delta)
{
    // Any resulting start is accepted here; Save is what refuses -1 or an end past the int range.
    if (blocks[index])
        blocks[index]->start += delta;
}

void SyncData::ResizeBlock(int index, int delta)
{
    if (blocks[index])
        blocks[index]->length += delta;
}

void SyncData::RemoveBlock(int index)
{
    if (!blocks[index])
        return;
    blocks[index]->Release();
    blocks[index] = nullptr;
}

bool SyncData::FindBlock(double t, String groupName, Block*& out) const
{
    for (int i = 0; i < blocks.GetCount(); ++i)
    {
        Block* block = blocks[i];
        // The cast keeps the sum from overflowing: start 2147483000 with length 1000 ends at
        // 2147484000, above the largest int. When nothing matches, out is left untouched.
        if (block && block->start <= t && t < (int64_t)block->start + block->length && block->group &&
            block->group->name == groupName)
        {
            out = block;
            return true;
        }
    }
    return false;
}

void SyncData::Apply(double t)
{
    ProbeProxy* probes = ProbeProxy::GetGlobal();
    for (int i = 0; i < blocks.GetCount(); ++i)
    {
        Block* block = blocks[i];
        if (!block || !block->group)
            continue;
        // The end is added in 64 bits: a block reaching past the int range still ends where it says.
        if (!(block->start < t && t < (int64_t)block->start + block->length))
            continue;
        Array<Track*>& members = block->group->tracks;
        // Stops at the shorter of the two arrays, so a track without a pattern leaves its probes
        // unwritten.
        for (int j = 0; j < members.GetCount() && j < block->patterns.GetCount(); ++j)
        {
            Array<Probe*>* list = nullptr;
            if (!links.TryGetValue(members[j], list))
                continue;
            // Patterns run on block-local time: at t = 12.5 a block starting at 10 is sampled at
            // 2.5.
            float value = block->patterns[j]->GetValue(t - block->start);
            for (int k = 0; k < list->GetCount(); ++k)
                probes->SetValue((*list)[k]->GetIndex(), value);
        }
    }
}

void SyncData::Clear()
{
    for (int i = 0; i < blocks.GetCount(); ++i)
        if (blocks[i])
            blocks[i]->Release();
    blocks.Clear();
    for (int i = 0; i < groups.GetCount(); ++i)
        retiredGroups.Add(groups[i]);
    groups.Clear();
    for (int i = 0; i < tracks.GetCount(); ++i)
        retiredTracks.Add(tracks[i]);
    tracks.Clear();
    Managed<Iterator<Pair<Track*, Array<Probe*>*>>> entries = links.GetIterator();
    // The map holds bare pointers, so the lists are deleted before its entries go.
    while (entries->MoveNext())
        delete entries->GetCurrent().value;
    links.Clear();
}

void SyncData::Take(SyncData& other)
{
    Clear();
    groups = std::move(other.groups);
    tracks = std::move(other.tracks);
    blocks = std::move(other.blocks);
    Managed<Iterator<Pair<Track*, Array<Probe*>*>>> entries = other.links.GetIterator();
    while (entries->MoveNext())
        links.Add(entries->GetCurrent().key, entries->GetCurrent().value);
    // The lists now belong to this model; left in other, they would be deleted a second time by
    // its Clear.
    other.links.Clear();
}

void SyncData::Save(Resource<IO::FileSystem, ResourceTypeFileSystem> folder)
{
    IO::MemoryStream bytes;
    SyncDataFile::Write(this, &bytes);
    // The entry points into the memory of bytes, which must outlive the SaveFiles call.
    const IO::FileContents file = {"syncdata.bin", bytes.GetData(), bytes.GetLength()};
    folder.Get()->SaveFiles(&file, 1);
}

void SyncData::Load(Resource<IO::FileSystem, ResourceTypeFileSystem> folder)
{
    Managed<IO::Stream> file(OpenFile(folder));
    // Passing the folder lets the error for a damaged file mention kept copies; the stream-only
    // Load cannot.
    SyncDataFile::Read(this, file.Get(), folder.Get());
}

IO::Stream* SyncData::OpenFile(Resource<IO::FileSystem, ResourceTypeFileSystem> folder)
{
    return folder.Get()->OpenFile("syncdata.bin", IO::FileModeRead);
}

void SyncData::Load(IO::Stream* file)
{
    SyncDataFile::Read(this, file);
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
