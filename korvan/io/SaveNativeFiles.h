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
// (NAME.part-XXXXXX, NAME shortened where the whole would be longer than a name may be: whatever stands
// at a name taken, a link too, belongs to someone else and is neither followed, written nor removed),
// made durable, and only once every one of them is whole are they moved into place, each in one step,
// the folder made durable after it.
//
// What the user set stays: a link at a path stays a link and the file it leads to is replaced, the new
// file made beside that one. The new file is private from its start and gets the old one's owner and
// group, permissions, access control list and user attributes before its first byte, so that no one
// reads it who could not read the old one. A file that no other file can be made like (its owner is not
// this process's to give, an attribute cannot be copied) or that has other names (hard links) is written
// in place instead: first a whole copy of its old bytes beside it (NAME.old-XXXXXX, of the file's group
// and permissions where this process may give them, else private, and of the saver), made durable, then
// the file written over, cut to its new length and made durable; a failure writes the old bytes back
// from the copy, or where even that fails (a full disk) moves the copy to the file's name, whose owner is
// then the saver, as the message says. A file that this process may not write, or whose old bytes it may
// not read, is not replaced; what is no plain file (a device, a pipe with a reader) is written in place,
// at its turn before any move, and cannot be taken back. A pipe without a reader, a link that leads
// nowhere and two paths that lead to one file are refused before anything is written. A file system that
// stores no owners or permissions (FAT) saves all the same.
//
// Files saved together stay a pair: the old file of each path but the last is kept aside (NAME.old-XXXXXX,
// a second name or, where the file system has none, a copy made like it) until every new file is in
// place, and when a move or an in-place write fails the files moved or written before it are put back.
// A reported failure thus leaves the old files byte for byte and nothing beside them, but where the
// message says otherwise: a file moved into place whose folder could not be made durable then, with no
// old file kept to go back to (the last or only one), stays new ("the new PATH is in place and its old
// one is gone"), and an old file that could not be put back is named where it is kept.
//
// A save cut off between two moves (the process killed, the power gone) leaves the files moved so far new
// and the others old, with the old ones of the moved files still beside them as NAME.old-XXXXXX; cut off
// while it writes a file in place, it leaves that file cut and the whole old one beside it as
// NAME.old-XXXXXX; cut off earlier, a new file NAME.part-XXXXXX beside the old one, which stays. The next
// save of the file removes the NAME.part-XXXXXX and the second names of the file itself that such saves
// left (they hold nothing of anyone's); whole copies of old bytes stay for the user (IsKeptCopyName).
//
// No other save of the same folders runs at the same time. Each folder is opened once, before anything
// is written, for its lock and for making its names durable; a folder that cannot be opened (one that may
// be written but not read) is refused then. From the inspection of the files to their last move this save
// holds each folder's lock, taken in the order of who the folders are so that two saves of the same
// folders never wait for each other. A folder that another save holds is tried for a few seconds, then
// the save fails ("another save of its folder FOLDER is under way") before anything is written: a save is
// never left waiting for one that is stuck. A file system without locks saves without.
//
// On a file system that cannot rename without replacing, and has no second names either (FAT), a new file
// is moved by a plain rename once nothing has the name: a program that makes a file there in between,
// outside any save, loses it.
//
// A failure throws "Could not save " + path + ": " and the system's reason ("Is a directory" for a folder
// at the path, "Read-only file system", "No space left on device", "File too large", "Device or resource
// busy" for a name the folder may not replace, "No such device or address" for a pipe without a reader,
// "Broken pipe" for one whose reader left...), or what could not be done ("no file may be made in its
// folder FOLDER: Permission denied").
void SaveNativeFiles(const FileContents* files, int count);

// Whether name, a name in a folder, is a copy of the old bytes of the file fileName of that folder that a
// save kept beside it: fileName + ".old-" and six random letters or digits, fileName shortened where the
// whole would be longer than a name may be (255 bytes). A save cut off while it wrote the file in place
// leaves one, and so does one whose old file could not be put back: they are the user's to keep.
bool IsKeptCopyName(const String& name, const String& fileName);

} // namespace IO
} // namespace Korvan
