// The native file system's files and its refused changes.
#include "korvan/io/NativeFileSystem.h"

#include "korvan/core/Exception.h"
#include "korvan/io/NativeFile.h"
#include "korvan/io/NativeFileSystemWin32.h"

namespace Korvan
{
namespace IO
{

FileSystem* NativeFileSystem::Create(String root)
{
    return new NativeFileSystemWin32(root);
}

NativeFileSystem::NativeFileSystem(String root) : root(root)
{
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
    throw Exception("FileSystem can not delete files. (NOT IMPLEMENTED!)");
}

void NativeFileSystem::MoveFile(String from, String to)
{
    throw Exception("FileSystem can not move files. (NOT IMPLEMENTED!)");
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
