// Files for writing them whole (CreateFileA, WriteFile, FlushFileBuffers, GetFileType,
// GetFinalPathNameByHandleA) and the changes of names a safe save makes (CreateHardLinkA, MoveFileExA,
// ReplaceFileA, DeleteFileA), on POSIX descriptors and calls.
#include "compat/win32/KernelObject.h"
#include "compat/win32/SystemError.h"
#include "compat/win32/winbase.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class FileObject : public compat::KernelObject
{
public:
    FileObject(int descriptor, std::string name)
        : KernelObject(Kind::File), descriptor(descriptor), name(name)
    {
    }

    const int descriptor;
    // As given to CreateFileA, for the final path where the process's descriptors cannot be read.
    const std::string name;
    DWORD CloseError() const override
    {
        return closeError ? compat::ErrorFromErrno(closeError) : ERROR_SUCCESS;
    }

protected:
    ~FileObject() override = default;
    void OnClose() override
    {
        if (close(descriptor) != 0 && errno != EINTR)
            closeError = errno;
    }

private:
    // The reason the close was refused, 0 when it was not.
    int closeError = 0;
};

using FileRef = compat::KernelRef<FileObject>;

FileObject* Find(HANDLE handle)
{
    return static_cast<FileObject*>(compat::KernelObject::Lookup(handle, compat::KernelObject::Kind::File));
}

// The folder a path names a file in.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a change of names in the folder durable: 0, or the system's reason.
int SyncFolder(const std::string& path)
{
    const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return errno;
    const int error = fsync(folder) != 0 ? errno : 0;
    close(folder);
    return error;
}

// The path with its links resolved; empty (errno set) when it names nothing.
std::string Resolved(const char* path)
{
    char* resolved = realpath(path, nullptr);
    if (!resolved)
        return std::string();
    std::string result = resolved;
    std::free(resolved);
    return result;
}
} // namespace

HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD,
                          HANDLE)
{
    if (!name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    int flags = O_CLOEXEC;
    const bool read = (access & GENERIC_READ) != 0, write = (access & GENERIC_WRITE) != 0;
    flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    if (disposition == CREATE_NEW)
        // Nothing at the name is followed or reused: a link planted there fails as any file would.
        flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
    else if (disposition != OPEN_EXISTING)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    int descriptor;
    do
        descriptor = open(name, flags, 0666);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
    {
        compat::FailWithErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    return compat::KernelObject::Open(new FileObject(descriptor, name));
}

BOOL WINAPI WriteFile(HANDLE handle, LPCVOID bytes, DWORD count, LPDWORD written, LPOVERLAPPED overlapped)
{
    FileRef file(Find(handle));
    if (written)
        *written = 0;
    if (!file)
        return FALSE;
    if ((!bytes && count > 0) || overlapped)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const char* at = static_cast<const char*>(bytes);
    DWORD left = count;
    // The system may take part of the bytes (a file-size limit, a nearly full disk); the rest is written
    // again, which then fails with the reason.
    while (left > 0)
    {
        const ssize_t done = write(file->descriptor, at, left);
        if (done < 0)
        {
            if (errno == EINTR)
                continue;
            return compat::FailWithErrno(errno);
        }
        at += done;
        left -= (DWORD)done;
        if (written)
            *written += (DWORD)done;
    }
    return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE handle)
{
    FileRef file(Find(handle));
    if (!file)
        return FALSE;
    if (fsync(file->descriptor) != 0)
        return compat::FailWithErrno(errno);
    return TRUE;
}

DWORD WINAPI GetFileType(HANDLE handle)
{
    FileRef file(Find(handle));
    if (!file)
        return FILE_TYPE_UNKNOWN;
    struct stat status;
    if (fstat(file->descriptor, &status) != 0)
    {
        compat::FailWithErrno(errno);
        return FILE_TYPE_UNKNOWN;
    }
    SetLastError(ERROR_SUCCESS);
    if (S_ISREG(status.st_mode))
        return FILE_TYPE_DISK;
    if (S_ISCHR(status.st_mode))
        return FILE_TYPE_CHAR;
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))
        return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

DWORD WINAPI GetFinalPathNameByHandleA(HANDLE handle, LPSTR path, DWORD size, DWORD)
{
    FileRef file(Find(handle));
    if (!file)
        return 0;
    // The descriptor's own path where the system shows it, else the name resolved now.
    std::string final;
    char link[PATH_MAX];
    const std::string own = "/proc/self/fd/" + std::to_string(file->descriptor);
    const ssize_t length = readlink(own.c_str(), link, sizeof link);
    if (length > 0 && link[0] == '/' && (size_t)length < sizeof link)
        final.assign(link, (size_t)length);
    else
        final = Resolved(file->name.c_str());
    if (final.empty())
    {
        compat::FailWithErrno(errno ? errno : ENOENT);
        return 0;
    }
    if (!path || final.size() + 1 > size)
        return (DWORD) final.size() + 1;
    final.copy(path, final.size());
    path[final.size()] = '\0';
    return (DWORD) final.size();
}

BOOL WINAPI CreateHardLinkA(LPCSTR newName, LPCSTR existing, LPSECURITY_ATTRIBUTES)
{
    if (!newName || !existing)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (linkat(AT_FDCWD, existing, AT_FDCWD, newName, AT_SYMLINK_FOLLOW) != 0)
    {
        if (errno == EEXIST)
        {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        return compat::FailWithErrno(errno);
    }
    return TRUE;
}

BOOL WINAPI MoveFileExA(LPCSTR existing, LPCSTR newName, DWORD flags)
{
    if (!existing || !newName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (flags & MOVEFILE_REPLACE_EXISTING)
    {
        if (rename(existing, newName) != 0)
            return compat::FailWithErrno(errno);
    }
    else if (renameat2(AT_FDCWD, existing, AT_FDCWD, newName, RENAME_NOREPLACE) != 0)
    {
        // A file system that cannot rename without replacing: a second name made and the first removed,
        // which fails the same way on a taken name.
        int error = errno;
        if (error == EINVAL)
        {
            error = link(existing, newName) == 0 ? 0 : errno;
            if (!error)
                unlink(existing);
        }
        if (error == EEXIST)
        {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        if (error)
            return compat::FailWithErrno(error);
    }
    if (flags & MOVEFILE_WRITE_THROUGH)
        if (const int error = SyncFolder(newName))
            return compat::FailWithErrno(error);
    return TRUE;
}

BOOL WINAPI ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD flags, LPVOID, LPVOID)
{
    if (!replaced || !replacement || backup)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    errno = 0;
    const std::string target = Resolved(replaced);
    struct stat status;
    if (target.empty() || stat(target.c_str(), &status) != 0)
        return compat::FailWithErrno(errno ? errno : ENOENT);
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return compat::FailWithErrno(errno);
    // The replacement's own file gets the permissions, never one that a link put at its name leads to.
    const int file = open(replacement, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return compat::FailWithErrno(errno);
    // The owner first: a change of owner clears the set-id bits that the permissions then put back.
    if (fchown(file, status.st_uid, status.st_gid) != 0)
    {
        // Kept where the process may give them; a file of someone else's becomes this process's own.
    }
    const int error = fchmod(file, status.st_mode & 07777) != 0 ? errno : 0;
    close(file);
    if (error)
        return compat::FailWithErrno(error);
    if (rename(replacement, target.c_str()) != 0)
        return compat::FailWithErrno(errno);
    if (flags & REPLACEFILE_WRITE_THROUGH)
        if (const int error = SyncFolder(target))
            return compat::FailWithErrno(error);
    return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR name)
{
    if (!name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (unlink(name) != 0)
        return compat::FailWithErrno(errno);
    return TRUE;
}
