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
// finite floats. A line ends at LF, CRLF or a lone CR; a UTF-8 byte order mark at the very start is skipped.
#pragma once

#include "korvan2utils/studio/SyncData.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

// What is wrong with a group statement of that name and those tracks, or "" where nothing is: told each one
// before the group is made, so that a timeline read after others may refuse what they define already.
using GroupCheck =
    std::function<std::string(const std::string& group, const std::vector<std::string>& tracks)>;

// ParseTimeline on a timeline that comes in pieces as it is read, through the tools' line reader
// (tools/LineReader.h): each line is parsed once its end has come, and a NUL byte outside a comment is
// refused as soon as it arrives, so that an endless input such as /dev/zero ends at its first byte instead of
// filling the memory. A line too long for the memory is refused too, as a TimelineError.
class TimelineReader
{
public:
    explicit TimelineReader(Korvan::Utils::Studio::SyncData* data, GroupCheck check = nullptr);
    ~TimelineReader();

    // The next bytes of the timeline.
    void Read(const char* bytes, size_t size);
    // The end of the timeline, which ends its last line; the keys are set only then.
    void Finish();

private:
    class Lines;
    std::unique_ptr<Lines> lines;
};

// The bytes of syncdata.bin for the sync data, checked to read back into the same bytes.
std::string WriteChecked(Korvan::Utils::Studio::SyncData* data);

} // namespace SyncTool
