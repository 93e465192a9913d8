// The show's staging, the cameras' shots and the rhythm of the probes that colour the picture, written from a
// compact text as statements of the text timeline:
//
//     camera Camera
//     shot 0 4 from -17 -11 3 to -12 -8 5 look 0 0 5 fov 60 55
//     shot 4 8 around 0 0 radius 15 12 angle 200 250 height 8 6 look 0 0 5 roll 0 5 ease both
//     probes Postproc Value Postproc.Glow
//     ramp Value 0 2 -1 0
//     pulse Postproc.Glow 96 120 0:1 0.6 0:0:10
//     flash Value cuts 0.4 0:0:6
//
// A time is a bar from the show's start, optionally followed by a beat (0 to 3) and a qtick (0 to 15) of it
// ("35:3:8" is half way through the last beat of bar 35), or "end", the show's end; a length is written the
// same way. Every time lies within the sections, at their end at the latest. A number is spelled as the
// timeline's values are: finite and within a float's range, without a '+' and not in hexadecimal; so is
// every value that the statements add up to. '#' starts a comment; a line holds no NUL byte and ends at
// LF, CRLF or a lone CR, and a byte order mark at the start is skipped (tools/LineReader.h).
//
// "camera NAME" starts the shots of a camera, keyed on NAME.Position.x, .y, .z, NAME.Turn, NAME.Roll,
// NAME.Pitch and NAME.Fov, in that order, in one block over the whole show. "shot FROM TO CLAUSES" sets the
// camera up from FROM to TO; the shots of a camera follow each other without gaps, each inside one section,
// and where one ends and the next starts the picture cuts: the qtick of the cut still shows the ending
// shot's last view, the next one the new shot. Before its first shot and after its last a camera holds. The
// clauses:
//     from X Y Z [to X Y Z]      the position, moving along a straight line;
//     around X Y radius R [R] angle A [A] height Z [Z]
//                                the position on a circle about the vertical through (X, Y), the angle in
//                                degrees counter-clockwise from +x seen from above;
//     look X Y Z [to X Y Z]      the point the camera looks at (never straight up or down);
//     fov F [F]                  the field of view in degrees;
//     roll R [R]                 the roll in degrees, 0 unless given;
//     sway X Y Z LENGTH          the position swings by up to (X, Y, Z) and back, once every LENGTH;
//     rock DEGREES LENGTH        the roll swings likewise;
//     punch DEGREES LENGTH       the field of view narrows by DEGREES at the shot's start and every LENGTH
//                                after it, over two qticks, and widens back over the next ten;
//     ease none|in|out|both      how the shot's moves start and end (none: at a steady pace).
// A pair of values moves from the first to the second over the shot. Angles are written from 0 up, never
// negative, and each moves the short way round between two keys.
//
// "probes GROUP PROBE..." keys the probes in a group of that name in one block over the whole show; each is 0
// but for what these statements add to it (each 0 outside its stretch). A probe's name does not end in an
// empty part ("P.a."), and a group's name, a camera's or a probes group's, is none that the timeline has
// already (nor Part or EffectTime, which the table of sections keys), and a probe is none that the table of
// sections or a camera keys (Part, EffectTime, a camera's NAME.Fov and the rest):
//     hold PROBE FROM TO VALUE
//     ramp PROBE FROM TO FIRST LAST      from the first value at FROM to the last at TO;
//     pulse PROBE FROM TO EVERY PEAK DECAY
//                                        at FROM and every EVERY after it, before TO, up by PEAK at once and
//                                        back down over DECAY (at most EVERY);
//     flash PROBE cuts|borders PEAK DECAY [FROM TO]
//                                        a pulse at every cut of the first camera inside a section, or at
//                                        every border between two sections (those from FROM to before TO).
#pragma once

#include "tools/quelfor-score/Sections.h"

#include <cstddef>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace QuelforScore
{

class StagingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The timeline statements of the staging, its lines read by the tools' line reader (tools/LineReader.h);
// throws StagingError "line N: ..." for a statement it cannot take.
std::string StagingTimeline(const std::vector<Section>& sections, const std::string& text);

// The groups and tracks that the staging's statements define, each with the line that defines it: a
// camera's group and tracks its camera statement's, a probes group and its probes the probes statement's.
struct StagingNames
{
    std::map<std::string, int> groups, tracks;
};

// StagingTimeline on a staging that comes in pieces as it is read, each line taken once its end has come.
class StagingReader
{
public:
    explicit StagingReader(const std::vector<Section>& sections);
    ~StagingReader();

    // The next bytes of the staging.
    void Read(const char* bytes, size_t size);
    // The end of the staging: its timeline statements.
    std::string Finish();
    // What the statements so far define.
    StagingNames Names() const;

private:
    class Lines;
    std::unique_ptr<Lines> lines;
};

} // namespace QuelforScore
