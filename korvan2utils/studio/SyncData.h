// The sync data: tracks linked to probes, grouped into track groups, and blocks that place a group on the
// timeline with one pattern per track. Every frame Apply writes the patterns of the active blocks into
// the linked probes.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Map.h"
#include "korvan/core/Object.h"
#include "korvan/core/String.h"
#include "korvan/io/FileSystem.h"
#include "korvan2utils/probes/Probe.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/studio/Block.h"
#include "korvan2utils/studio/Track.h"
#include "korvan2utils/studio/TrackGroup.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

class SyncData : public Object
{
public:
    SyncData();
    virtual ~SyncData();

    SyncData(const SyncData&) = delete;
    SyncData& operator=(const SyncData&) = delete;

    int AddTrack(String name);
    Track* GetTrack(int index) const { return tracks[index]; }
    int GetTrackCount() const { return tracks.GetCount(); }
    // -1 for a track that is not in the table.
    int GetTrackIndex(Track* track) const { return tracks.IndexOf(track); }

    int AddGroup(String name);
    TrackGroup* GetGroup(int index) const { return groups[index]; }
    int GetGroupCount() const { return groups.GetCount(); }
    int GetGroupIndex(TrackGroup* group) const { return groups.IndexOf(group); }
    // Takes the group out of the list (throwing, before anything changes, when it is not there) and
    // removes its blocks; its tracks stay in the table with their links.
    void RemoveGroup(TrackGroup* group);

    // Appends the probe to the track's list of driven probes.
    void LinkProbe(int track, Probe* probe);
    // The probes the track drives, or null when it drives none.
    const Array<Probe*>* GetLinks(Track* track) const;

    // Appends a slot for a block made elsewhere (taking over its reference; null makes an empty slot).
    int AddBlock(Block* block);
    int CreateBlock(int start, int length, TrackGroup* group);
    // Slots, empty ones included: removing a block never shifts the others.
    int GetBlockCount() const { return blocks.GetCount(); }
    // Null for an empty slot.
    Block* GetBlock(int index) const { return blocks[index]; }
    // These do nothing on an empty slot. A name for a slot the sync data does not have is refused.
    void SetBlockName(int index, String name);
    void MoveBlock(int index, int delta);
    void ResizeBlock(int index, int delta);
    void RemoveBlock(int index);

    // The first block of the group with start <= t < start + length.
    bool FindBlock(double t, String groupName, Block*& out) const;
    // Writes the value of every linked track of every block with start < t < start + length into its
    // probes; a later slot wins over an earlier one.
    void Apply(double t);

    // Empties the model. Groups and tracks stay alive until the sync data goes, since blocks held
    // elsewhere (a clipboard, an editor) still point at them.
    void Clear();
    // Empties the model as Clear does and takes over everything other holds, leaving it empty.
    void Take(SyncData& other);

    // "syncdata.bin" in the folder. Save builds the whole file before it writes it beside its name and
    // moves it into place, so a refusal leaves an existing file alone. Load reads the whole file before it
    // replaces the model: a damaged one is refused with its reason, and the copies of its old bytes that a
    // save cut off kept beside it, and changes nothing.
    void Save(Resource<IO::FileSystem, ResourceTypeFileSystem> folder);
    void Load(Resource<IO::FileSystem, ResourceTypeFileSystem> folder);
    // Load in two steps: the file opened (failing as Load does), then read into the model.
    static IO::Stream* OpenFile(Resource<IO::FileSystem, ResourceTypeFileSystem> folder);
    void Load(IO::Stream* file);

private:
    Array<TrackGroup*> groups;
    Array<Track*> tracks;
    Array<Block*> blocks;
    Map<Track*, Array<Probe*>*> links;
    // Taken out of the model but possibly still pointed at; deleted with the sync data.
    Array<TrackGroup*> retiredGroups;
    Array<Track*> retiredTracks;
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
