// What the program's zip archive holds, all made here from nothing: a picture drawn into a PNG, a chord
// synthesised and encoded as Ogg Vorbis, and the HLSL text of the two programs (the writer is in Packing.h).
#pragma once

#include "tools/korvan-run/Packing.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KorvanRun
{

struct Rgb
{
    uint8_t r, g, b;
};

// The names under which the program asks for its assets.
extern const char* const PictureEntry;
extern const char* const PictureProgramEntry;
extern const char* const PostProgramEntry;
extern const char* const SoundEntry;

// The picture is square; its four quadrants are plain colours around a white disc in the middle.
const int PictureSize = 64;
// The colour of a quadrant of the upright picture: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
Rgb PictureQuadrant(int quadrant);

// Seconds of the chord the archive holds.
const double SoundSeconds = 4.5;

// The picture as a PNG file.
std::string MakePicture();
// A stereo chord at 44100 Hz as an Ogg Vorbis file.
std::string MakeSound(double seconds);
// Draws the picture onto a square in the middle of the target, swaying with the time.
std::string PictureProgramSource();
// Draws a whole target onto another of the same size, red and blue swapped, darker towards the corners.
std::string PostProgramSource();

// Every entry of the program's archive.
std::vector<ArchiveEntry> MakeEntries();

} // namespace KorvanRun
