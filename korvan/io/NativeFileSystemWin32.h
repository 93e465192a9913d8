// The native file system with the folder listing of the Windows platform.
#pragma once

#include "korvan/io/NativeFileSystem.h"

namespace Korvan
{
namespace IO
{

class NativeFileSystemWin32 : public NativeFileSystem
{
public:
    explicit NativeFileSystemWin32(String root);
    virtual ~NativeFileSystemWin32();

    // Appends every entry of the folder, "." and ".." included, in the platform's order; a missing
    // folder appends nothing.
    virtual void GetFiles(String directory, Array<FileInfo*>* files);
};

} // namespace IO
} // namespace Korvan
