// The demo's music, synthesised from the table of sections: a drum kit (kick, snare, clap, hats, cymbal), a
// filtered bass line, chord pads with moving filters, plucked arpeggios and a lead through a ping-pong
// delay, and risers into the sections the drums drive; at 140 beats a minute, from A minor (the break in
// its relative major) up a tone to B minor for the peak and the outro, each section arranged by its
// music's name.
#pragma once

#include "tools/quelfor-score/Sections.h"

#include <vector>

namespace QuelforScore
{

const int MusicRate = 44100;
// Frames of one beat at the rate and tempo (exactly 18900).
const long FramesPerBeat = static_cast<long>(MusicRate * 60.0 / BeatsPerMinute + 0.5);
const long FramesPerBar = FramesPerBeat * BeatsPerBar;
// The final chord sounds on the last downbeat at least this long before the show's end, and fades out
// with it.
const double FinalSeconds = 2.0;

struct Stereo
{
    std::vector<float> left, right;
};

// The bar whose downbeat strikes the final chord (133: 228 s).
int FinalBar();

// The whole piece, one bar per bar of the sections up to the final chord, which rings until the show's end
// (230 s) and fades to silence there; its peak is 0.66, which leaves room for what lossy coding adds to
// the peaks.
Stereo RenderMusic(const std::vector<Section>& sections);

} // namespace QuelforScore
