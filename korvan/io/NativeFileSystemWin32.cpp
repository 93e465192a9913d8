// The native folder listing on the platform's directory search.
#include "korvan/io/NativeFileSystemWin32.h"

#include "compat/win32/windows.h"
#include "korvan/io/NativeFileInfoWin32.h"

namespace Korvan
{
namespace IO
{

// Lists a folder under the root through the platform's search, turning each result into a
// heap-allocated entry that the caller deletes.
NativeFileSystemWin32::NativeFileSystemWin32(String root) : NativeFileSystem(root) {}

NativeFileSystemWin32::~NativeFileSystemWin32() {}

void NativeFileSystemWin32::GetFiles(String directory, Array<FileInfo*>* files)
{
    directory = CheckContainedPath(directory);
    if (directory.GetLength() > 0 && !directory.EndsWith("/"))
        directory = directory + "/";
    String pattern = root + directory + "*";
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(pattern.GetCString(), &entry);
    // No search was opened, so there is nothing to close.
    if (search == INVALID_HANDLE_VALUE)
        return;
    do
    {
        files->Add(new NativeFileInfoWin32(directory + entry.cFileName, entry.dwFileAttributes,
                                           entry.ftCreationTime, entry.ftLastAccessTime,
                                           entry.ftLastWriteTime));
    } while (FindNextFileA(search, &entry));
    FindClose(search);
}

} // namespace IO
} // namespace Korvan
