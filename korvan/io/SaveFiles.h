// Saving files so that a failure loses nothing: each is written whole beside its name, and only once every
// one of them is whole are they moved into place, replacing what was there.
#pragma once

#include "korvan/core/String.h"
#include "korvan/io/FileSystem.h"

namespace Korvan
{
namespace IO
{

struct FileContents
{
    String path;
    const char* data;
    int length;
};

// Saves the files together. Each is written as its path + ".part" and closed; when all of them are whole
// they are moved to their paths. A failure deletes what was written and passes the exception, which names
// the file and the system's reason: the files at those paths stay as they were. A folder standing at one
// of the paths is refused before anything is written, since it could not be replaced once others were;
// the moves themselves, renames within one file system, then fail only if the folder changes under them.
// On a file system that cannot move files each is written at its path, where a failure can cut it short.
void SaveFiles(FileSystem* fileSystem, const FileContents* files, int count);

} // namespace IO
} // namespace Korvan
