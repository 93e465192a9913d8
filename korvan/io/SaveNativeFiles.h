// Saving files of the native folder tree so that a failure loses nothing and what the user set on them
// stays.
#pragma once

#include "korvan/io/FileContents.h"

namespace Korvan
{
namespace IO
{

// Saves the files, given by their native paths, together.
//
// Each one is written whole beside the file it replaces, under a name made for it alone (NAME.part, else
// NAME.part1 and on: whatever stands at a taken name, a link too, belongs to someone else and is neither
// followed, written nor removed), made durable, and only once every one of them is whole are they moved
// into place, each in one step, the folder made durable after it.
//
// What the user set stays: a link at a path stays a link and the file it leads to is replaced, the new
// file made beside that one; the replaced file keeps its permissions; a file that this process may not
// write is not replaced; what is no plain file (a device, a pipe) is written in place, at its turn before
// any move, and cannot be taken back.
//
// Files saved together stay a pair: the old file of each path but the last is kept aside under a second
// name (NAME.old, else NAME.old1 and on) until every new file is in place, and when a move fails the
// files moved before it are put back. A reported failure thus leaves the old files byte for byte and
// nothing beside them. A save cut off between two moves (the process killed, the power gone) leaves the
// files moved so far new and the others old, with the old ones of the moved files still beside them as
// NAME.old.
//
// A failure throws "Could not save " + path + ": " and the system's reason ("Is a directory" for a folder
// at the path, "Read-only file system", "No space left on device", "File too large", "Device or resource
// busy" for a name the folder may not replace...). Whatever can be told before anything is written is:
// a path that cannot be written, a folder in the way.
void SaveNativeFiles(const FileContents* files, int count);

} // namespace IO
} // namespace Korvan
