// A directory entry of the native file system: its path, Windows attributes and times.
#pragma once

#include "compat/win32/windows.h"
#include "korvan/io/FileInfo.h"

namespace Korvan
{
namespace IO
{

class NativeFileInfoWin32 : public FileInfo
{
public:
    NativeFileInfoWin32(String path, DWORD attributes, FILETIME creationTime, FILETIME lastAccessTime,
                        FILETIME lastWriteTime);
    virtual ~NativeFileInfoWin32();

    virtual bool IsReadOnly();
    virtual bool IsDirectory();
    virtual String GetPath();
    virtual uint64_t GetCreationTime();
    virtual uint64_t GetLastAccessTime();
    virtual uint64_t GetLastWriteTime();

    static uint64_t FileTimeToUInt64(FILETIME time);

private:
    String path;
    DWORD attributes;
    FILETIME creationTime;
    FILETIME lastAccessTime;
    FILETIME lastWriteTime;
};

} // namespace IO
} // namespace Korvan
