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
// Each one is written whole beside the file it replaces, under a name of its own with a random part
// (NAME.part-XXXXXX: whatever stands at a name taken, a link too, belongs to someone else and is neither
// followed, written nor removed), made durable, and only once every one of them is whole are they moved
// into place, each in one step, the folder made durable after it.
//
// What the user set stays: a link at a path stays a link and the file it leads to is replaced, the new
// file made beside that one. The new file is private from its start and gets the old one's owner and
// group, permissions, access control list and user attributes before its first byte, so that no one
// reads it who could not read the old one. A file that no other file can be made like (its owner is not
// this process's to give, an attribute cannot be copied) or that has other names (hard links) is written
// in place instead: first a whole copy of its old bytes beside it (NAME.old-XXXXXX, private), made
// durable, then the file written over, cut to its new length and made durable; a failure writes the old
// bytes back from the copy. A file that this process may not write is not replaced; what is no plain
// file (a device, a pipe with a reader) is written in place, at its turn before any move, and cannot be
// taken back. A pipe without a reader and a link that leads nowhere are refused before anything is
// written. A file system that stores no owners or permissions (FAT) saves all the same.
//
// Files saved together stay a pair: the old file of each path but the last is kept aside (NAME.old-XXXXXX,
// a second name or, where the file system has none, a copy made like it) until every new file is in
// place, and when a move or an in-place write fails the files moved or written before it are put back.
// A reported failure thus leaves the old files byte for byte and nothing beside them.
//
// A save cut off between two moves (the process killed, the power gone) leaves the files moved so far new
// and the others old, with the old ones of the moved files still beside them as NAME.old-XXXXXX; cut off
// while it writes a file in place, it leaves that file cut and the whole old one beside it as
// NAME.old-XXXXXX; cut off earlier, a new file NAME.part-XXXXXX beside the old one, which stays.
//
// No other save of the same folders runs at the same time: from the inspection of the files to their last
// move this one holds each folder's lock, which another save (another studio on the same project) waits
// for; a folder that a link leads into, held by another save, is not waited for but fails the save
// ("another save into its folder FOLDER is under way") before anything is written. On a file system that cannot rename without replacing, and has no second names either (FAT), a
// new file is moved by a plain rename once nothing has the name: a program that makes a file there in
// between, outside any save, loses it.
//
// A failure throws "Could not save " + path + ": " and the system's reason ("Is a directory" for a folder
// at the path, "Read-only file system", "No space left on device", "File too large", "Device or resource
// busy" for a name the folder may not replace, "No such device or address" for a pipe without a
// reader...), or what could not be done ("no file may be made in its folder FOLDER: Permission denied").
// Whatever can be told before anything is written is: a path that cannot be written, a folder in the way.
void SaveNativeFiles(const FileContents* files, int count);

// Whether name, a name in a folder, is a copy of the old bytes of the file fileName of that folder that a
// save kept beside it: fileName + ".old-" and six random letters or digits, fileName shortened where the
// whole would be longer than a name may be (255 bytes). A save cut off while it wrote the file in place
// leaves one, and so does one whose old file could not be put back: they are the user's to keep.
bool IsKeptCopyName(const String& name, const String& fileName);

} // namespace IO
} // namespace Korvan
