// The text timeline that syncdata.bin is made from, one statement a line ('#' starts a comment):
//
//     group .Camera .Camera.Position.x .Camera.Fov
//     block .Camera 0 8:0:0:0 Intro
//     key .Camera.Fov 2:0:0:0 cosine 60 90
//
// "group NAME TRACK..." makes a track group whose tracks are full probe names, each linked to its probe;
// "block GROUP START LENGTH [NAME]" places the group on the timeline; "key TRACK TIME MODE VALUE [VALUE]"
// keys a track of the last block at a time from its start, with one value or a left and a right one.
// Times are qticks or bar:beat:tick:qtick (64, 16 and 4 qticks); modes are hold, linear or cosine; values are
// finite floats.
#pragma once

#include "korvan2utils/studio/SyncData.h"

#include <stdexcept>
#include <string>

namespace SyncTool
{

// A statement that cannot be taken: "line N: what is wrong".
class TimelineError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Adds the timeline's groups, tracks, links, blocks and keys to the sync data; the global probe proxy
// gives the probes.
void ParseTimeline(const std::string& text, Korvan::Utils::Studio::SyncData* data);

// The bytes of syncdata.bin for the sync data, checked to read back into the same bytes.
std::string WriteChecked(Korvan::Utils::Studio::SyncData* data);

} // namespace SyncTool
