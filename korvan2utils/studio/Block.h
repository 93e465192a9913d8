// A stretch of the timeline that plays one track group: one pattern per track of the group.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Object.h"
#include "korvan/core/String.h"
#include "korvan2utils/studio/Pattern.h"
#include "korvan2utils/studio/TrackGroup.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

class Block : public Object
{
public:
    // Named "Block", with one new empty pattern for each track the group has now.
    Block(int start, int length, TrackGroup* group);
    virtual ~Block();

    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    // Same start, length and group, cloned patterns, the default name.
    Block* Clone() const;

    // Not owned: the sync data keeps every group it ever had until it is destroyed.
    TrackGroup* group;
    // Owned.
    Array<Pattern*> patterns;
    String name;
    int start;
    int length;
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
