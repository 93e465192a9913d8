// A named list of tracks in column order; blocks place a group on the timeline. The tracks belong to the
// sync data's track table.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Object.h"
#include "korvan/core/String.h"
#include "korvan2utils/studio/Track.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

class TrackGroup : public Object
{
public:
    TrackGroup() {}
    virtual ~TrackGroup() {}

    TrackGroup(const TrackGroup&) = delete;
    TrackGroup& operator=(const TrackGroup&) = delete;

    String name;
    Array<Track*> tracks;
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
