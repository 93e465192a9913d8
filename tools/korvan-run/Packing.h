// What the archive tools share: the zip writer (deflated entries with one fixed timestamp, so that the same
// entries give the same bytes) and the Ogg Vorbis encoder of synthesised sound.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace KorvanRun
{

struct ArchiveEntry
{
    std::string name;
    std::string bytes;
};

// The bytes of a zip archive of the entries (deflated, in the given order, every entry dated 1980-01-01
// 00:00); throws std::runtime_error when minizip refuses an entry.
std::string ZipArchive(const std::vector<ArchiveEntry>& entries);
// Saves that archive at the path with the engine's one save (tools/SaveFile.h); throws std::runtime_error
// naming the path and the reason.
void WriteArchive(const std::string& path, const std::vector<ArchiveEntry>& entries);

// One block of samples to fill: channel c's sample j at buffer[c][j], for frames first to first + count - 1.
using SoundSource = std::function<void(float** buffer, long first, int count)>;

// Encodes frames of sound at the rate (variable bit rate at the quality, -0.1 to 1) as an Ogg Vorbis file;
// the source fills the blocks in order. Throws std::runtime_error when libvorbisenc refuses the format.
std::string EncodeVorbis(int channels, int rate, long frames, float quality, const SoundSource& source);

} // namespace KorvanRun
