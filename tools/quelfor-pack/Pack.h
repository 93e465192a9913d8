// The demo's archive from files: each entry named by its path in the archive, checked and sorted so that the
// same files always give the same archive.
#pragma once

#include "tools/korvan-run/Packing.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace QuelforPack
{

// A file to pack: its name in the archive and where it is read from.
struct Source
{
    std::string name;
    std::string path;
};

// A source list that cannot be packed: the message names the entry.
class PackError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "NAME=PATH" as a source; throws PackError when there is no '='.
Source ParseSource(const std::string& argument);

// Checks the names and sorts the sources by name. A name is '/'-separated, without a leading '/', without
// empty, "." or ".." parts and without '\\'. Bare names (the last part) must differ even when case is
// ignored: the engine caches a nested load under its bare name and the archive ignores case.
std::vector<Source> CheckSources(std::vector<Source> sources);

// The entries of the checked sources, each file read whole; throws PackError when one cannot be read.
std::vector<KorvanRun::ArchiveEntry> ReadEntries(const std::vector<Source>& sources);

// Saves the archive with the engine's one save (KorvanRun::WriteArchive), so that a failure leaves no half
// archive.
void Pack(const std::string& path, const std::vector<Source>& sources);

// The loading bar's cost file from its text, one cost a line ('#' starts a comment): an int32 count, then
// each cost as an IEEE 754 double, little-endian. Throws PackError "line N: ..." for a line that is not a
// finite number of at least 0.
std::string CostFile(const std::string& text);

} // namespace QuelforPack
