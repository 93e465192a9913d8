// The file-system base: the unsupported changes and the containment test of paths.
#include "korvan/io/FileSystem.h"

#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"

#include <string>
#include <vector>

namespace Korvan
{
namespace IO
{

// Supplies the defaults a concrete file system inherits: tree changes that throw, capability
// answers of false to match them, a plain multi-file save, and the path check its implementations
// share. SaveFiles goes through the virtual OpenFile, so it writes to whatever the subclass opens.
// The path functions rest on NormalizePath, which rebuilds a path piece by piece;
// CheckContainedPath turns its refusal into an exception. A subclass that overrides a change needs
// the matching Can method too, since callers can choose their route by it.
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

void FileSystem::SaveFiles(const FileContents* files, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const String& path = files[i].path;
        int written = 0;
        try
        {
            Managed<Stream> stream(OpenFile(path, FileModeWrite));
            written = files[i].length > 0 ? stream->Write(files[i].data, 1, files[i].length) : 0;
            // The close reports what the system refused, written or not.
            stream->Close();
        }
        catch (const Exception& e)
        {
            throw Exception("Could not save " + path + ": " + e.GetMessage(), e.GetCode());
        }
        // Tested outside the try, so that this message is not caught above and given a second
        // "Could not save" prefix. An empty file passes, 0 against 0.
        if (written != files[i].length)
            throw Exception("Could not save " + path + ": only " + String(written) + " of its " +
                            String(files[i].length) + " bytes were written");
    }
}

bool FileSystem::NormalizePath(const String& path, String* normalized)
{
    const char* p = path.GetCString();
    int n = path.GetLength();
    if (n > 0 && (p[0] == '/' || p[0] == '\\'))
        return false;
    if (n > 1 && p[1] == ':')
        return false;
    std::vector<std::string> pieces;
    int start = 0;
    // Runs one step past the end so that the last piece is closed like one before a '/'.
    // "a/./b/../c" gathers a and b, drops b at the "..", and ends as "a/c".
    for (int i = 0; i <= n; i++)
    {
        if (i < n && p[i] != '/')
            continue;
        std::string piece(p + start, p + i);
        start = i + 1;
        if (piece.empty() || piece == ".")
            continue;
        if (piece == "..")
        {
            // With no piece left to take back the path climbs above the root: "a/../../b" fails at
            // its second "..".
            if (pieces.empty())
                return false;
            pieces.pop_back();
            continue;
        }
        // A backslash is part of a name here, but separates folders where Windows-made data ends up:
        // a ".." between backslashes is refused rather than resolved.
        size_t from = 0;
        while (true)
        {
            size_t to = piece.find('\\', from);
            // Compares whole parts between backslashes: "a\..\b" is refused at its middle part,
            // while "a..b" is an ordinary name.
            if (piece.compare(from, to == std::string::npos ? std::string::npos : to - from, "..") == 0)
                return false;
            if (to == std::string::npos)
                break;
            from = to + 1;
        }
        pieces.push_back(piece);
    }
    std::string joined;
    for (size_t i = 0; i < pieces.size(); i++)
    {
        if (i > 0)
            joined += '/';
        joined += pieces[i];
    }
    *normalized = String(joined.c_str(), static_cast<int>(joined.size()));
    return true;
}

bool FileSystem::IsContainedPath(const String& path)
{
    String normalized;
    return NormalizePath(path, &normalized);
}

String FileSystem::CheckContainedPath(const String& path)
{
    String normalized;
    if (!NormalizePath(path, &normalized))
        throw Exception(String("Path leaves the file system's root: ") + path);
    return normalized;
}

} // namespace IO
} // namespace Korvan
