// The file-system interface: open files as streams, list folders and, where supported, change the tree.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Object.h"
#include "korvan/core/String.h"
#include "korvan/io/FileContents.h"
#include "korvan/io/FileInfo.h"
#include "korvan/io/FileMode.h"
#include "korvan/io/Stream.h"

namespace Korvan
{
namespace IO
{

class FileSystem : public Object
{
public:
    virtual ~FileSystem();

    // The caller holds the new stream's creation reference.
    virtual Stream* OpenFile(String path, FileMode mode) = 0;
    // Appends one new entry per directory entry; the caller deletes them.
    virtual void GetFiles(String directory, Array<FileInfo*>* files) = 0;
    virtual void DeleteFile(String path);
    virtual void MoveFile(String from, String to);
    virtual void CreateDirectory(String path);
    virtual void DeleteDirectory(String path);
    virtual void MoveDirectory(String from, String to);
    virtual bool CanDeleteFiles();
    virtual bool CanMoveFiles();
    virtual bool CanCreateDirectories();
    virtual bool CanDeleteDirectories();
    virtual bool CanMoveDirectories();
    // Saves the files together, each whole at its path. The base writes each in turn through OpenFile, in
    // place, where a failure can leave a file cut short and the ones before it new; a file system that can
    // do better (the native one: beside, then moved into place together) overrides it. Throws "Could not
    // save " + path + ": " and what the file system or the file refused, or how many bytes the file took.
    virtual void SaveFiles(const FileContents* files, int count);

    // The path every file system resolves against its root: pieces separated by '/', "." and empty
    // pieces dropped, ".." taking back the piece before it. False, and the output untouched, for a path
    // that climbs above the root, starts with '/' or '\\', names a drive, or holds a ".." between
    // backslashes (a folder climb in Windows-made data). Paths come from data (archives, scene files), so
    // every file system resolves names this way before it looks for them.
    static bool NormalizePath(const String& path, String* normalized);
    // True when NormalizePath accepts the path.
    static bool IsContainedPath(const String& path);
    // The normalised path; throws "Path leaves the file system's root: " + path when there is none.
    static String CheckContainedPath(const String& path);
};

} // namespace IO
} // namespace Korvan
