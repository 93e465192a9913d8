// A file system that shows one folder of another file system as its root.
#pragma once

#include "korvan/core/String.h"
#include "korvan/io/FileSystem.h"
#include "korvan2utils/resources/Resource.h"

namespace Korvan
{
namespace Utils
{

class SubFileSystem : public IO::FileSystem
{
public:
    // A prefix without a final '/' gets one; an empty prefix means the parent's own root.
    SubFileSystem(String prefix, Resource<IO::FileSystem, ResourceTypeFileSystem> parent);
    virtual ~SubFileSystem();

    virtual IO::Stream* OpenFile(String path, IO::FileMode mode);
    virtual void GetFiles(String directory, Array<IO::FileInfo*>* files);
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
    virtual void SaveFiles(const IO::FileContents* files, int count);

private:
    // The prefix followed by the path normalised in the view; throws "Path leaves the file system's
    // root: " + path for one that climbs above the view's folder or starts with '/'.
    String Inside(const String& path);

    String prefix;
    Resource<IO::FileSystem, ResourceTypeFileSystem> parent;
};

} // namespace Utils
} // namespace Korvan
