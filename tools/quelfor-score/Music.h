// The demo's music, synthesised from the table of sections: a drum kit (kick, snare, clap, closed and open
// hats), a filtered bass line, chord pads with moving filters and plucked arpeggios through a ping-pong
// delay, at 140 beats a minute in A minor, each section arranged by its music's name.
#pragma once

#include "tools/quelfor-score/Sections.h"

#include <vector>

namespace QuelforScore
{

const int MusicRate = 44100;
// Frames of one beat at the rate and tempo (exactly 18900).
const long FramesPerBeat = static_cast<long>(MusicRate * 60.0 / BeatsPerMinute + 0.5);
const long FramesPerBar = FramesPerBeat * BeatsPerBar;

struct Stereo
{
    std::vector<float> left, right;
};

// The whole piece, one bar per bar of the sections, the last two bars fading out; its peak is 0.66, which
// leaves room for what lossy coding adds to the peaks.
Stereo RenderMusic(const std::vector<Section>& sections);

} // namespace QuelforScore
