// The file-system interface: open files as streams, list folders and, where supported, change the tree.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Object.h"
#include "korvan/core/String.h"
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

    // True for a path that stays inside the root it is resolved against: relative, no ".." piece and no
    // drive. Paths come from data (archives, scene files), so every file system that prefixes a root
    // refuses the others.
    static bool IsContainedPath(const String& path);
    // Throws "Path leaves the file system's root: " + path unless IsContainedPath holds.
    static void CheckContainedPath(const String& path);
};

} // namespace IO
} // namespace Korvan
