// The file "syncdata.bin": the track table, the groups, the block slots with their patterns, the links
// from tracks to probes and the block names, little-endian, without signature or version.
#pragma once

#include "korvan/io/Stream.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

class SyncData;

class SyncDataFile
{
public:
    // Writes the whole model; refuses, before writing anything, a block that starts at qtick -1 (the
    // file's marker of an empty slot). Probe names need the global probe proxy.
    static void Write(SyncData* data, IO::Stream* stream);
    // Replaces the model with what the stream holds, read whole first. A damaged or cut-off file is
    // refused with "SyncData::Load(): syncdata.bin is damaged in " + the place + ": " + what is wrong,
    // and the model stays as it was.
    static void Read(SyncData* data, IO::Stream* stream);
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
