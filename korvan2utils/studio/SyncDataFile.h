// The file "syncdata.bin": the track table, the groups, the block slots with their patterns, the links
// from tracks to probes and the block names, little-endian, without signature or version.
#pragma once

#include "korvan/io/FileSystem.h"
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
    // Writes the whole model; refuses, before writing anything, what the reader would refuse or take for
    // something else: a block that starts at qtick -1 (the file's marker of an empty slot), has a length
    // below 0 or ends (start + length) past the last qtick of an int, a key the show cannot play, a name with
    // a NUL byte, and a link to a probe without a full name (one whose last part is empty, or outside the
    // global probe proxy's tree). Probe names need the global probe proxy.
    static void Write(SyncData* data, IO::Stream* stream);
    // Replaces the model with what the stream holds, read whole first. A damaged or cut-off file, or one with
    // a block whose length is below 0 (its end before its start) or whose end (start + length) lies past the
    // last qtick of an int, a key the show cannot play (a mode other than hold, linear and cosine, a value
    // that is NaN or infinite), a name with a NUL byte or a link to a probe name that ends in an empty part
    // (".a.", ".."), is refused with "SyncData::Load(): syncdata.bin is damaged in " + the place + ": " +
    // what is wrong, followed, when the folder the stream was opened in is given, by "; " and its
    // KeptCopiesNote; the model stays as it was. The probes the links name are looked up in the global probe
    // proxy, and made where missing, only once the file is accepted.
    static void Read(SyncData* data, IO::Stream* stream, IO::FileSystem* folder = nullptr);
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
