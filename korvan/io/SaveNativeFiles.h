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
// How a file is saved:
// - New, or replacing a file of one name: written whole beside it (NAME.part-XXXXXX), made durable, and
//   once every file is whole, moved into place in one step, the folder made durable after it. A file
//   replaced gets the old one's owner and group, permissions, access control list and user attributes
//   before its first byte.
// - In place, where no other file can be what the old one is (its owner is not this process's to give,
//   an attribute cannot be copied, it has other names): first a whole copy of its old bytes beside it
//   (NAME.old-XXXXXX, readable by whoever could read the file, as far as this process may give it;
//   written and made durable as NAME.part-XXXXXX, and only then given its name), then the file written
//   over, cut to its new length and made durable.
// - No plain file (a device, a pipe with a reader): written in place, at its turn before any move.
// - A link stays a link: the file it leads to is saved, beside itself.
// - Files saved together stay a pair: the old file of each but the last is kept aside (NAME.old-XXXXXX, a
//   second name, or where the file system has none a copy, made as the one above) until every new file is
//   in place, and a failed move or write puts back the files placed before it.
//
// Refused before anything is written: a file this process may not write, or whose old bytes it may not
// read; a folder it may not open (a drop box); a pipe without a reader; a link that leads nowhere; two
// paths that lead to one file; a path with no name in its folder.
//
// Others at the same time: every folder the save makes names in (of each path, and of the file each link
// leads to) is opened once, held and locked, all in one order, from the inspection to the last move; a
// file written in place is locked itself. A lock held by another save or program is tried for a few
// seconds, then the save fails before anything is written. A file system without locks saves unlocked.
// While a folder is held, every name the save makes, moves, removes or lists is the folder's, wherever it
// has been moved meanwhile and whatever stands at its old path.
//
// The names the save takes as its own, beside a file NAME (shortened where the whole would be longer than
// a name may be, 255 bytes, never to nothing): NAME.part-XXXXXX and NAME.old-XXXXXX, XXXXXX six random
// lowercase letters or digits. It makes them only where nothing has the name, and removes only those it
// made, or, under the folder's lock and before it saves, leftovers of earlier saves of the same file that
// hold no one's data: a NAME.part-XXXXXX that is a plain file of one name whose owner is the saver or the
// file's, and a NAME.old-XXXXXX that is a second name of the file itself. It never touches anything else:
// not another user's file, a link, a folder, a pipe, a device or a socket at such a name, not a name of the
// same save, not a whole copy of old bytes (IsKeptCopyName), and nothing at all without the folder's lock.
//
// What a reported failure may leave besides the old files, byte for byte, and it says so:
// - a file moved into place alone, whose folder could not be made durable then: "the new PATH is in place
//   and its old one is gone";
// - an old file that could not be put back: "the old PATH is kept as NAME" (its folder's new place where
//   the folder was moved while the save ran);
// - a file written in place that could not be written back: "the old PATH is back from its copy, whose
//   owner is the user who saved";
// - a take-back its folder could not make durable: "..., but its folder FOLDER could not be made durable".
//
// What a save cut off (the process killed, the power gone) leaves: files moved so far new and the others
// old, with the moved ones' old files still beside them as NAME.old-XXXXXX; a file it was writing in place
// cut, its whole old bytes beside it as NAME.old-XXXXXX; new files NAME.part-XXXXXX beside old ones, a copy
// of old bytes cut short among them. The next save of the file clears the second names and new files as
// above; the copies stay for the user.
//
// On a file system that cannot rename without replacing, and has no second names either (FAT), a new file
// is moved by a plain rename once nothing has the name: a program that makes a file there in between,
// outside any save, loses it.
//
// A failure throws "Could not save " + path + ": " and the system's reason ("Is a directory" for a folder
// at the path, "Read-only file system", "No space left on device", "File too large", "Device or resource
// busy" for a name the folder may not replace, "No such device or address" for a pipe without a reader,
// "Broken pipe" for one whose reader left...), or what could not be done ("no file may be made in its
// folder FOLDER: Permission denied", "its folder FOLDER is locked by another save or another program;
// nothing was written").
void SaveNativeFiles(const FileContents* files, int count);

// Whether name, a name in a folder, is a copy of the old bytes of the file fileName of that folder that a
// save kept beside it: fileName + ".old-" and six random letters or digits, fileName shortened where the
// whole would be longer than a name may be (255 bytes). A save cut off while it wrote the file in place
// leaves one, and so does one whose old file could not be put back: they are the user's to keep.
bool IsKeptCopyName(const String& name, const String& fileName);

} // namespace IO
} // namespace Korvan
