// The native file system's files and its refused changes.
#include "korvan/io/NativeFileSystem.h"

#include "korvan/core/Exception.h"
#include "korvan/io/NativeFile.h"
#include "korvan/io/NativeFileSystemWin32.h"
#include "korvan/io/SaveNativeFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Korvan
{
namespace IO
{

// Maps paths onto native files by putting the root before the normalised path, then hands the work
// to NativeFile, the C runtime or SaveNativeFiles. Each path goes through CheckContainedPath
// first, so a refused one throws before the disk is touched. Listing folders is left to the
// subclass that is created here.
FileSystem* NativeFileSystem::Create(String root)
{
    return new NativeFileSystemWin32(root);
}

NativeFileSystem::NativeFileSystem(String root) : root(root)
{
    // "data" becomes "data/", so that a path can simply be appended; an empty root stays empty, as
    // a '/' would turn relative paths into absolute ones.
    if (root.GetLength() > 0 && !root.EndsWith("/"))
        this->root = root + "/";
}

NativeFileSystem::~NativeFileSystem() {}

Stream* NativeFileSystem::OpenFile(String path, FileMode mode)
{
    return new NativeFile(root + CheckContainedPath(path), mode);
}

void NativeFileSystem::DeleteFile(String path)
{
    String native = root + CheckContainedPath(path);
    if (std::remove(native.GetCString()) != 0)
        throw Exception(String("Could not delete ") + native + ": " + std::strerror(errno));
}

void NativeFileSystem::MoveFile(String from, String to)
{
    // Both paths are resolved before the rename, so a refusal of either moves nothing.
    String source = root + CheckContainedPath(from);
    String target = root + CheckContainedPath(to);
    if (std::rename(source.GetCString(), target.GetCString()) != 0)
        throw Exception(String("Could not move ") + source + " to " + target + ": " + std::strerror(errno));
}

bool NativeFileSystem::CanDeleteFiles()
{
    return true;
}

bool NativeFileSystem::CanMoveFiles()
{
    return true;
}

void NativeFileSystem::SaveFiles(const FileContents* files, int count)
{
    Array<FileContents> native;
    // Only the path is rewritten; the data pointers still lead to the caller's bytes, which must
    // stay valid until the save returns.
    for (int i = 0; i < count; ++i)
        native.Add(FileContents{root + CheckContainedPath(files[i].path), files[i].data, files[i].length});
    // An empty array has no first element to point to.
    SaveNativeFiles(count > 0 ? &native[0] : nullptr, count);
}

void NativeFileSystem::CreateDirectory(String path)
{
    throw Exception("FileSystem can not create directories. (NOT IMPLEMENTED!)");
}

void NativeFileSystem::DeleteDirectory(String path)
{
    throw Exception("FileSystem can not delete directories. (NOT IMPLEMENTED!)");
}

void NativeFileSystem::MoveDirectory(String from, String to)
{
    throw Exception("FileSystem can not move directories. (NOT IMPLEMENTED!)");
}

} // namespace IO
} // namespace Korvan
