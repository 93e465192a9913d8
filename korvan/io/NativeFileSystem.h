// The native folder tree under a root folder.
#pragma once

#include "korvan/core/String.h"
#include "korvan/io/FileSystem.h"

namespace Korvan
{
namespace IO
{

class NativeFileSystem : public FileSystem
{
public:
    // A new native file system over the folder root ("" leaves paths as they are).
    static FileSystem* Create(String root);

    virtual ~NativeFileSystem();

    // Opens root + the normalised path; paths that would leave the root are refused.
    virtual Stream* OpenFile(String path, FileMode mode);
    // With the C runtime's remove: throws "Could not delete " + path + ": " and the system's reason.
    virtual void DeleteFile(String path);
    // With the C runtime's rename, which replaces a file already at to in one step. Throws "Could not move "
    // + from + " to " + to + ": " and the system's reason.
    virtual void MoveFile(String from, String to);
    virtual void CreateDirectory(String path);
    virtual void DeleteDirectory(String path);
    virtual void MoveDirectory(String from, String to);
    virtual bool CanDeleteFiles();
    virtual bool CanMoveFiles();
    // Saves root + each normalised path with SaveNativeFiles: beside the files, moved into place together,
    // a failure leaving the old files as they were. Paths that would leave the root are refused before
    // anything is written.
    virtual void SaveFiles(const FileContents* files, int count);

protected:
    // Stores the root with a '/' appended unless it is empty or ends with one.
    explicit NativeFileSystem(String root);

    // Empty, or ending with '/'.
    String root;
};

} // namespace IO
} // namespace Korvan
