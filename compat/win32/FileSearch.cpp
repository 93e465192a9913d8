// Folder listing: FindFirstFileA, FindNextFileA and FindClose over POSIX directories; a held folder is
// listed itself.
#include "compat/win32/FileTimes.h"
#include "compat/win32/HeldFolders.h"
#include "compat/win32/KernelObject.h"
#include "compat/win32/winbase.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Reads a whole directory when a search starts, then serves the matches one by one from memory.
// The first call splits the pattern into folder and name, filters and describes the directory's
// items, sorts them and returns the first entry with a handle to the search object. Later calls
// use that handle to copy out the entry at the object's cursor and move it on, so files created or
// deleted after the first call do not alter the results. Closing goes through the same handle
// table.
class FileSearch : public compat::KernelObject
{
public:
    FileSearch() : KernelObject(Kind::Search) {}

    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

bool HasWildcards(const std::string& name)
{
    return name.find_first_of("*?") != std::string::npos;
}

// Fills an entry from the status of the file of the name in the folder; false when the entry vanished
// meanwhile.
bool Describe(int folder, const std::string& path, const char* name, WIN32_FIND_DATAA& entry)
{
    struct statx status;
    std::memset(&status, 0, sizeof status);
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    // Links are followed first, so a link shows its target's type, size and times. When that
    // fails, as with a dangling link, the link itself is described so it still appears in the
    // listing.
    if (statx(folder, path.c_str(), 0, mask, &status) != 0 &&
        statx(folder, path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &status) != 0)
        return false;

    std::memset(&entry, 0, sizeof entry);
    DWORD attributes = 0;
    if (S_ISDIR(status.stx_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // Only the owner's write bit counts, whoever is running: mode 0444 gives read-only, 0644 does
    // not.
    if ((status.stx_mode & S_IWUSR) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // The normal attribute is used only when no other applies.
    entry.dwFileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;

    auto toTimespec = [](const struct statx_timestamp& t)
    {
        struct timespec value;
        value.tv_sec = (time_t)t.tv_sec;
        value.tv_nsec = (long)t.tv_nsec;
        return value;
    };
    entry.ftLastWriteTime = compat::ToFileTime(toTimespec(status.stx_mtime));
    entry.ftLastAccessTime = compat::ToFileTime(toTimespec(status.stx_atime));
    // Not every file system records a birth time; the last change stands in for it there.
    entry.ftCreationTime = (status.stx_mask & STATX_BTIME) ? compat::ToFileTime(toTimespec(status.stx_btime))
                                                           : entry.ftLastWriteTime;
    if (!S_ISDIR(status.stx_mode))
    {
        // Splits the 64-bit size in two: 5 GiB, 0x140000000, gives high 1 and low 0x40000000.
        // Directories keep the zeros from the memset.
        entry.nFileSizeHigh = (DWORD)(status.stx_size >> 32);
        entry.nFileSizeLow = (DWORD)(status.stx_size & 0xffffffffu);
    }
    std::snprintf(entry.cFileName, sizeof entry.cFileName, "%s", name);
    return true;
}

int Rank(const char* name)
{
    if (std::strcmp(name, ".") == 0)
        return 0;
    if (std::strcmp(name, "..") == 0)
        return 1;
    return 2;
}

// Case-insensitive order, with the two dot entries first. Names differing only in case fall back
// to byte order, so "B.txt" precedes "b.txt" and the result does not depend on the order readdir
// delivers.
bool ComesBefore(const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b)
{
    const int rankA = Rank(a.cFileName), rankB = Rank(b.cFileName);
    if (rankA != rankB)
        return rankA < rankB;
    const int folded = strcasecmp(a.cFileName, b.cFileName);
    if (folded != 0)
        return folded < 0;
    return std::strcmp(a.cFileName, b.cFileName) < 0;
}
} // namespace

HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
    if (!pattern || !data)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string text(pattern);
    std::replace(text.begin(), text.end(), '\\', '/');
    const size_t slash = text.rfind('/');
    // The slash stays with the folder, so "\*.txt" searches "/" and not the current directory.
    // "docs\a*.txt" gives "docs/" and "a*.txt"; a pattern ending in a slash leaves no name and
    // fails below.
    std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    if (name.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // "*.*" matches names without a dot as well.
    if (name == "*.*")
        name = "*";

    // A held folder is listed through its own descriptor, its entries described relative to it.
    const compat::NameInFolder where((folder + "*").c_str());
    DIR* directory = nullptr;
    if (where.Held())
    {
        // Opening "." yields a separate descriptor with its own read position, so the listing
        // neither moves nor closes the held one.
        const int listed =
            where.Error() ? -1 : openat(where.Folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // fdopendir takes over the descriptor only on success; on failure it must be closed here.
        if (listed >= 0 && !(directory = fdopendir(listed)))
            close(listed);
        // Entry paths must now be bare names, because they are resolved against the directory's
        // descriptor.
        folder.clear();
    }
    else
        directory = opendir(folder.empty() ? "." : folder.c_str());
    if (!directory)
    {
        SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    FileSearch* search = new FileSearch;
    const bool wildcards = HasWildcards(name);
    while (const dirent* item = readdir(directory))
    {
        // Without wildcards the comparison is exact and case-sensitive, so "[a].txt" matches just
        // that name.
        const bool matches =
            wildcards ? fnmatch(name.c_str(), item->d_name, FNM_NOESCAPE) == 0 : name == item->d_name;
        WIN32_FIND_DATAA entry;
        if (matches &&
            Describe(where.Held() ? dirfd(directory) : AT_FDCWD, folder + item->d_name, item->d_name, entry))
            search->entries.push_back(entry);
    }
    closedir(directory);

    if (search->entries.empty())
    {
        // No handle exists for this object yet, so it is released directly.
        search->Release();
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(search->entries.begin(), search->entries.end(), ComesBefore);
    *data = search->entries[search->next++];
    return compat::KernelObject::Open(search);
}

BOOL WINAPI FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data)
{
    compat::KernelRef<FileSearch> search(
        compat::KernelObject::Lookup(handle, compat::KernelObject::Kind::Search));
    if (!search)
        return FALSE;
    if (!data)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The cursor stays put at the end, so repeated calls keep reporting no more files.
    if (search->next >= search->entries.size())
    {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = search->entries[search->next++];
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE handle)
{
    return compat::KernelObject::Close(handle, compat::KernelObject::Kind::Search) ? TRUE : FALSE;
}
