// The file-system base: the unsupported changes and the containment test of paths.
#include "korvan/io/FileSystem.h"

#include "korvan/core/Exception.h"

namespace Korvan
{
namespace IO
{

FileSystem::~FileSystem() {}

void FileSystem::DeleteFile(String path)
{
    throw Exception("FileSystem can not delete files.");
}
void FileSystem::MoveFile(String from, String to)
{
    throw Exception("FileSystem can not move files.");
}
void FileSystem::CreateDirectory(String path)
{
    throw Exception("FileSystem can not create directories.");
}
void FileSystem::DeleteDirectory(String path)
{
    throw Exception("FileSystem can not delete directories.");
}
void FileSystem::MoveDirectory(String from, String to)
{
    throw Exception("FileSystem can not move directories.");
}
bool FileSystem::CanDeleteFiles()
{
    return false;
}
bool FileSystem::CanMoveFiles()
{
    return false;
}
bool FileSystem::CanCreateDirectories()
{
    return false;
}
bool FileSystem::CanDeleteDirectories()
{
    return false;
}
bool FileSystem::CanMoveDirectories()
{
    return false;
}

bool FileSystem::IsContainedPath(const String& path)
{
    const char* p = path.GetCString();
    int n = path.GetLength();
    // Backslashes separate folders too where the files end up on Windows-made data.
    if (n > 0 && (p[0] == '/' || p[0] == '\\'))
        return false;
    if (n > 1 && p[1] == ':')
        return false;
    int start = 0;
    for (int i = 0; i <= n; i++)
    {
        if (i == n || p[i] == '/' || p[i] == '\\')
        {
            if (i - start == 2 && p[start] == '.' && p[start + 1] == '.')
                return false;
            start = i + 1;
        }
    }
    return true;
}

void FileSystem::CheckContainedPath(const String& path)
{
    if (!IsContainedPath(path))
        throw Exception(String("Path leaves the file system's root: ") + path);
}

} // namespace IO
} // namespace Korvan
