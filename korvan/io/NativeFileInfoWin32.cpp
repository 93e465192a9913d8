// Native directory entries.
#include "korvan/io/NativeFileInfoWin32.h"

namespace Korvan
{
namespace IO
{

// Holds a snapshot of one directory entry and answers from the stored fields, so later changes on
// disk do not show. The attribute questions test single bits, and the three times share one
// conversion to 64 bits.
NativeFileInfoWin32::NativeFileInfoWin32(String path, DWORD attributes, FILETIME creationTime,
                                         FILETIME lastAccessTime, FILETIME lastWriteTime)
    : path(path), attributes(attributes), creationTime(creationTime), lastAccessTime(lastAccessTime),
      lastWriteTime(lastWriteTime)
{
}

NativeFileInfoWin32::~NativeFileInfoWin32() {}

bool NativeFileInfoWin32::IsReadOnly()
{
    return (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}
bool NativeFileInfoWin32::IsDirectory()
{
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
String NativeFileInfoWin32::GetPath()
{
    return path;
}
uint64_t NativeFileInfoWin32::GetCreationTime()
{
    return FileTimeToUInt64(creationTime);
}
uint64_t NativeFileInfoWin32::GetLastAccessTime()
{
    return FileTimeToUInt64(lastAccessTime);
}
uint64_t NativeFileInfoWin32::GetLastWriteTime()
{
    return FileTimeToUInt64(lastWriteTime);
}

uint64_t NativeFileInfoWin32::FileTimeToUInt64(FILETIME time)
{
    // Widened before the shift, since a DWORD has only 32 bits: high 1 and low 5 give 4294967301.
    return ((uint64_t)time.dwHighDateTime << 32) | time.dwLowDateTime;
}

} // namespace IO
} // namespace Korvan
