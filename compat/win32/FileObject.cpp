// Files for saving them whole (CreateFileA, WriteFile, ReadFile, SetFilePointer, SetEndOfFile,
// FlushFileBuffers, GetFileType, GetFileInformationByHandle, GetFinalPathNameByHandleA, LockFileEx,
// UnlockFileEx) and the changes of names a safe save makes (CreateHardLinkA, MoveFileExA, DeleteFileA,
// GetFileAttributesA), on POSIX descriptors and calls; a name in a held folder is looked up in it.
#include "compat/win32/HeldFolders.h"
#include "compat/win32/KernelObject.h"
#include "compat/win32/SystemError.h"
#include "compat/win32/UserSid.h"
#include "compat/win32/aclapi.h"
#include "compat/win32/winbase.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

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
    // A folder held for the names in it until its handle is closed.
    bool held = false;
    DWORD CloseError() const override
    {
        return closeError ? compat::ErrorFromErrno(closeError) : ERROR_SUCCESS;
    }

protected:
    ~FileObject() override = default;
    void OnClose() override
    {
        // Let go before the number can be taken again by another descriptor.
        if (held)
            compat::LetFolderGo(descriptor);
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

// Makes a change of names in the folder of the path durable: 0, or the system's reason.
int SyncFolder(const compat::NameInFolder& where, const std::string& path)
{
    if (where.Held())
        return fsync(where.Folder()) != 0 ? errno : 0;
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

// A system call's answer that the file system does not have the thing at all (FUSE answers "Function not
// implemented" where FAT has no owners or permissions).
bool NotStored(int error)
{
    return error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// The attributes that make a file what it is to its users and that a copy is given: the access control
// list and the user's own. Others (the security module's, the system's trusted ones) are the system's.
bool Kept(const char* name)
{
    return std::strncmp(name, "user.", 5) == 0 || std::strcmp(name, "system.posix_acl_access") == 0;
}

// The names of the file's attributes, or the reason they cannot be listed.
int AttributeNames(int file, std::vector<std::string>& names)
{
    std::vector<char> list(256);
    for (;;)
    {
        const ssize_t length = flistxattr(file, list.data(), list.size());
        if (length >= 0)
        {
            for (ssize_t at = 0; at < length; at += (ssize_t)std::strlen(&list[at]) + 1)
                names.push_back(&list[at]);
            return 0;
        }
        if (errno != ERANGE)
            return NotStored(errno) ? 0 : errno;
        const ssize_t needed = flistxattr(file, nullptr, 0);
        if (needed < 0)
            return errno;
        list.resize((size_t)needed + 1);
    }
}

// Gives the new file the template's attributes that are kept, and takes from it those the template lacks
// (an access control list inherited from the folder). ERROR_SUCCESS, or why it cannot be done:
// ERROR_NOT_SUPPORTED only where the file system keeps no such attribute, for which a save writes the file
// in place; a full disk, a quota or an I/O error is a reason of its own, which the save fails with.
DWORD GiveAttributes(int file, int templateFile)
{
    auto refusal = [](int error)
    { return NotStored(error) ? ERROR_NOT_SUPPORTED : compat::ErrorFromErrno(error); };
    std::vector<std::string> wanted, had;
    if (const int error = AttributeNames(templateFile, wanted))
        return compat::ErrorFromErrno(error);
    if (const int error = AttributeNames(file, had))
        return compat::ErrorFromErrno(error);
    for (const std::string& name : had)
        if (Kept(name.c_str()) && std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
            fremovexattr(file, name.c_str()) != 0)
            return refusal(errno);
    std::vector<char> value;
    for (const std::string& name : wanted)
    {
        if (!Kept(name.c_str()))
            continue;
        ssize_t length = fgetxattr(templateFile, name.c_str(), nullptr, 0);
        if (length >= 0)
        {
            value.resize((size_t)length + 1);
            length = fgetxattr(templateFile, name.c_str(), value.data(), value.size());
        }
        if (length < 0)
            return compat::ErrorFromErrno(errno);
        if (fsetxattr(file, name.c_str(), value.data(), (size_t)length, 0) != 0)
            return refusal(errno);
    }
    return ERROR_SUCCESS;
}

// Gives the new file the template's owner and group, permissions and kept attributes: ERROR_SUCCESS, or
// why it cannot have them. What the file system cannot store (the owners and permissions of FAT, which
// are the same for every file) is no failure.
DWORD GiveLikeness(int file, int templateFile)
{
    struct stat wanted, had;
    if (fstat(templateFile, &wanted) != 0 || fstat(file, &had) != 0)
        return compat::ErrorFromErrno(errno);
    // The owner first: a change of owner clears the set-id bits that the permissions then put back.
    if ((had.st_uid != wanted.st_uid || had.st_gid != wanted.st_gid) &&
        fchown(file, wanted.st_uid, wanted.st_gid) != 0 && !NotStored(errno))
        return errno == EPERM ? ERROR_PRIVILEGE_NOT_HELD : compat::ErrorFromErrno(errno);
    if (const DWORD error = GiveAttributes(file, templateFile))
        return error;
    // The access control list set the group's permissions to its mask, the same as the template's.
    if (fstat(file, &had) != 0)
        return compat::ErrorFromErrno(errno);
    if ((had.st_mode & 07777) != (wanted.st_mode & 07777) && fchmod(file, wanted.st_mode & 07777) != 0 &&
        !NotStored(errno))
        return errno == EPERM ? ERROR_PRIVILEGE_NOT_HELD : compat::ErrorFromErrno(errno);
    return ERROR_SUCCESS;
}

// Gives a copy of the template for this process's keeping what this process may give it: the template's
// owner where it may, else its own; the template's group, attributes and permissions (no set-id bits),
// so that whoever may read the template may read the copy. Where the group or an attribute cannot be
// given the permissions would not mean what they meant, and the copy stays private. ERROR_SUCCESS, or
// why it cannot be made at all.
DWORD GiveCopyLikeness(int file, int templateFile)
{
    struct stat wanted, had;
    if (fstat(templateFile, &wanted) != 0 || fstat(file, &had) != 0)
        return compat::ErrorFromErrno(errno);
    if (had.st_uid != wanted.st_uid && fchown(file, wanted.st_uid, wanted.st_gid) != 0 && errno != EPERM &&
        !NotStored(errno))
        return compat::ErrorFromErrno(errno);
    if (fstat(file, &had) != 0)
        return compat::ErrorFromErrno(errno);
    if (had.st_gid != wanted.st_gid && fchown(file, (uid_t)-1, wanted.st_gid) != 0)
        return errno == EPERM || NotStored(errno) ? ERROR_SUCCESS : compat::ErrorFromErrno(errno);
    const DWORD error = GiveAttributes(file, templateFile);
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_PRIVILEGE_NOT_HELD)
        return fchmod(file, 0600) == 0 || NotStored(errno) ? ERROR_SUCCESS : compat::ErrorFromErrno(errno);
    if (error)
        return error;
    if (fstat(file, &had) != 0)
        return compat::ErrorFromErrno(errno);
    if ((had.st_mode & 07777) != (wanted.st_mode & 0777) && fchmod(file, wanted.st_mode & 0777) != 0 &&
        !NotStored(errno))
        return compat::ErrorFromErrno(errno);
    return ERROR_SUCCESS;
}

// Blocks the signals a write may raise on this thread while it lives, so that it fails with the reason
// instead of ending the process, whatever the program does with them: SIGPIPE for a pipe whose reader
// left ("Broken pipe"), SIGXFSZ for a write past the process's file size limit ("File too large"). One
// the write raised is taken before the mask goes back, one pending before is left as it was.
class WriteSignalsHeld
{
public:
    WriteSignalsHeld()
    {
        sigemptyset(&signals);
        sigaddset(&signals, SIGPIPE);
        sigaddset(&signals, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &signals, &saved);
        sigset_t pending;
        sigemptyset(&pending);
        if (sigpending(&pending) == 0)
        {
            pipeWasPending = sigismember(&pending, SIGPIPE) == 1;
            sizeWasPending = sigismember(&pending, SIGXFSZ) == 1;
        }
    }
    ~WriteSignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved, nullptr); }
    WriteSignalsHeld(const WriteSignalsHeld&) = delete;
    WriteSignalsHeld& operator=(const WriteSignalsHeld&) = delete;

    // After a call failed with the error: the signal it raised, if any, is taken.
    void TakeRaised(int error)
    {
        const int raised = error == EPIPE ? SIGPIPE : error == EFBIG ? SIGXFSZ : 0;
        if (raised == 0 || (raised == SIGPIPE ? pipeWasPending : sizeWasPending))
            return;
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, raised);
        const struct timespec none = {0, 0};
        while (sigtimedwait(&one, nullptr, &none) < 0 && errno == EINTR)
        {
        }
    }

private:
    sigset_t signals;
    sigset_t saved;
    bool pipeWasPending = false;
    bool sizeWasPending = false;
};
} // namespace

HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                          DWORD disposition, DWORD flags, HANDLE templateFile)
{
    if (!name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // A template is taken for a new file only. The file is made private and made like the template before
    // the call returns, so that its first byte is written as the template's users may see it: with
    // GiveLikeness, or for a temporary file (a copy that this process keeps) GiveCopyLikeness.
    FileRef like(templateFile && disposition == CREATE_NEW ? Find(templateFile) : nullptr);
    if (templateFile && disposition == CREATE_NEW && !like)
        return INVALID_HANDLE_VALUE;
    // Opening never waits for a pipe's other end; what is open then waits as a file does.
    int openFlags = O_CLOEXEC | O_NONBLOCK;
    const bool read = (access & GENERIC_READ) != 0, write = (access & GENERIC_WRITE) != 0;
    openFlags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    // Neither read nor write: only what the file is may be asked, and nothing of it (a device) is opened.
    const bool query = !read && !write;
    if (query)
        openFlags = O_CLOEXEC | O_PATH;
    if (flags & FILE_FLAG_OPEN_REPARSE_POINT)
        openFlags |= O_NOFOLLOW;
    if (disposition == CREATE_NEW)
        // Nothing at the name is followed or reused: a link planted there fails as any file would.
        openFlags |= O_CREAT | O_EXCL | O_NOFOLLOW;
    else if (disposition != OPEN_EXISTING)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // A file made like another one is private until it is like it.
    const mode_t mode = like || (flags & FILE_ATTRIBUTE_TEMPORARY) ? 0600 : 0666;
    const compat::NameInFolder where(name);
    if (where.Error())
    {
        compat::FailWithErrno(where.Error());
        return INVALID_HANDLE_VALUE;
    }
    int descriptor;
    do
        descriptor = openat(where.Folder(), where.Name(), openFlags, mode);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
    {
        compat::FailWithErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    const int status = query ? 0 : fcntl(descriptor, F_GETFL);
    DWORD error = !query && (status < 0 || fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK) != 0)
                      ? compat::ErrorFromErrno(errno)
                      : ERROR_SUCCESS;
    if (!error && like)
        error = (flags & FILE_ATTRIBUTE_TEMPORARY) ? GiveCopyLikeness(descriptor, like->descriptor)
                                                   : GiveLikeness(descriptor, like->descriptor);
    if (error)
    {
        close(descriptor);
        if (disposition == CREATE_NEW)
            unlinkat(where.Folder(), where.Name(), 0);
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    FileObject* file = new FileObject(descriptor, name);
    // A folder opened for its names, which others may not move: held.
    struct stat what;
    if ((flags & FILE_FLAG_BACKUP_SEMANTICS) && (shareMode & FILE_SHARE_DELETE) == 0 && !query &&
        fstat(descriptor, &what) == 0 && S_ISDIR(what.st_mode))
    {
        file->held = true;
        compat::HoldFolder(name, descriptor);
    }
    return compat::KernelObject::Open(file);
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
    WriteSignalsHeld signals;
    // The system may take part of the bytes (a file-size limit, a nearly full disk); the rest is written
    // again, which then fails with the reason.
    while (left > 0)
    {
        const ssize_t done = write(file->descriptor, at, left);
        if (done < 0)
        {
            if (errno == EINTR)
                continue;
            const int error = errno;
            signals.TakeRaised(error);
            return compat::FailWithErrno(error);
        }
        // A device that takes nothing and says no more would be written for ever.
        if (done == 0)
            return compat::FailWithErrno(EIO);
        at += done;
        left -= (DWORD)done;
        if (written)
            *written += (DWORD)done;
    }
    return TRUE;
}

BOOL WINAPI ReadFile(HANDLE handle, LPVOID bytes, DWORD count, LPDWORD read, LPOVERLAPPED overlapped)
{
    FileRef file(Find(handle));
    if (read)
        *read = 0;
    if (!file)
        return FALSE;
    if ((!bytes && count > 0) || overlapped)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ssize_t done;
    do
        done = ::read(file->descriptor, bytes, count);
    while (done < 0 && errno == EINTR);
    if (done < 0)
        return compat::FailWithErrno(errno);
    if (read)
        *read = (DWORD)done;
    return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE handle, LONG distance, LPLONG distanceHigh, DWORD method)
{
    FileRef file(Find(handle));
    if (!file)
        return INVALID_SET_FILE_POINTER;
    if (method != FILE_BEGIN || distance < 0 || (distanceHigh && *distanceHigh != 0))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lseek(file->descriptor, distance, SEEK_SET) < 0)
    {
        compat::FailWithErrno(errno);
        return INVALID_SET_FILE_POINTER;
    }
    SetLastError(ERROR_SUCCESS);
    return (DWORD)distance;
}

BOOL WINAPI SetEndOfFile(HANDLE handle)
{
    FileRef file(Find(handle));
    if (!file)
        return FALSE;
    const off_t at = lseek(file->descriptor, 0, SEEK_CUR);
    struct stat status;
    if (at < 0 || fstat(file->descriptor, &status) != 0)
        return compat::FailWithErrno(errno);
    // A file that ends there already is left alone: FAT through FUSE refuses to cut a file to its length.
    if (status.st_size == at)
        return TRUE;
    WriteSignalsHeld signals;
    if (ftruncate(file->descriptor, at) != 0)
    {
        const int error = errno;
        signals.TakeRaised(error);
        return compat::FailWithErrno(error);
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

BOOL WINAPI GetFileInformationByHandle(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION information)
{
    FileRef file(Find(handle));
    if (!file)
        return FALSE;
    struct stat status;
    if (!information)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (fstat(file->descriptor, &status) != 0)
        return compat::FailWithErrno(errno);
    *information = {};
    information->dwFileAttributes =
        S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    const unsigned long long device = status.st_dev, index = status.st_ino, size = status.st_size;
    information->dwVolumeSerialNumber = (DWORD)(device ^ (device >> 32));
    information->nFileSizeHigh = (DWORD)(size >> 32);
    information->nFileSizeLow = (DWORD)size;
    information->nNumberOfLinks = (DWORD)status.st_nlink;
    information->nFileIndexHigh = (DWORD)(index >> 32);
    information->nFileIndexLow = (DWORD)index;
    return TRUE;
}

BOOL WINAPI LockFileEx(HANDLE handle, DWORD flags, DWORD, DWORD, DWORD, LPOVERLAPPED)
{
    FileRef file(Find(handle));
    if (!file)
        return FALSE;
    const int operation = ((flags & LOCKFILE_EXCLUSIVE_LOCK) ? LOCK_EX : LOCK_SH) |
                          ((flags & LOCKFILE_FAIL_IMMEDIATELY) ? LOCK_NB : 0);
    int result;
    do
        result = flock(file->descriptor, operation);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return TRUE;
    if (errno == EWOULDBLOCK)
    {
        SetLastError(ERROR_LOCK_VIOLATION);
        return FALSE;
    }
    // A file system without locks (some network ones answer "No locks available").
    if (NotStored(errno) || errno == ENOLCK)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    return compat::FailWithErrno(errno);
}

DWORD WINAPI GetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION information,
                             PSID* owner, PSID* group, PACL* dacl, PACL* sacl,
                             PSECURITY_DESCRIPTOR* descriptor)
{
    if (type != SE_FILE_OBJECT || information != OWNER_SECURITY_INFORMATION || !owner || group || dacl ||
        sacl || !descriptor)
        return ERROR_INVALID_PARAMETER;
    FileRef file(Find(handle));
    if (!file)
        return ERROR_INVALID_HANDLE;
    struct stat status;
    if (fstat(file->descriptor, &status) != 0)
        return compat::ErrorFromErrno(errno);
    // The descriptor holds the owner alone; LocalFree frees it.
    compat::UserSid* sid = static_cast<compat::UserSid*>(std::malloc(sizeof(compat::UserSid)));
    if (!sid)
        return ERROR_NOT_ENOUGH_MEMORY;
    *sid = compat::UserSid::Of(status.st_uid);
    *owner = sid;
    *descriptor = sid;
    return ERROR_SUCCESS;
}

BOOL WINAPI UnlockFileEx(HANDLE handle, DWORD, DWORD, DWORD, LPOVERLAPPED)
{
    FileRef file(Find(handle));
    if (!file)
        return FALSE;
    if (flock(file->descriptor, LOCK_UN) != 0)
        return compat::FailWithErrno(errno);
    return TRUE;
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
    const compat::NameInFolder from(existing), to(newName);
    if (from.Error() || to.Error())
        return compat::FailWithErrno(from.Error() ? from.Error() : to.Error());
    if (linkat(from.Folder(), from.Name(), to.Folder(), to.Name(), AT_SYMLINK_FOLLOW) != 0)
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
    const compat::NameInFolder from(existing), to(newName);
    if (from.Error() || to.Error())
        return compat::FailWithErrno(from.Error() ? from.Error() : to.Error());
    if (flags & MOVEFILE_REPLACE_EXISTING)
    {
        if (renameat(from.Folder(), from.Name(), to.Folder(), to.Name()) != 0)
            return compat::FailWithErrno(errno);
    }
    else if (renameat2(from.Folder(), from.Name(), to.Folder(), to.Name(), RENAME_NOREPLACE) != 0)
    {
        // A file system that cannot rename without replacing: a second name made and the first removed,
        // which fails the same way on a taken name.
        int error = errno;
        if (error == EINVAL || NotStored(error))
        {
            if (linkat(from.Folder(), from.Name(), to.Folder(), to.Name(), 0) == 0)
            {
                error = unlinkat(from.Folder(), from.Name(), 0) == 0 ? 0 : errno;
                // Not moved after all, for the reason the first name stays: the new name goes again.
                if (error)
                    unlinkat(to.Folder(), to.Name(), 0);
            }
            else if (errno == EPERM || NotStored(errno))
            {
                // Nor second names (FAT), which only a refused link tells: a rename where nothing has the
                // name now.
                struct stat status;
                if (fstatat(to.Folder(), to.Name(), &status, AT_SYMLINK_NOFOLLOW) == 0)
                    error = EEXIST;
                else if (errno != ENOENT)
                    error = errno;
                else
                    error = renameat(from.Folder(), from.Name(), to.Folder(), to.Name()) == 0 ? 0 : errno;
            }
            else
                error = errno;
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
        if (const int error = SyncFolder(to, newName))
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
    const compat::NameInFolder where(name);
    if (where.Error())
        return compat::FailWithErrno(where.Error());
    if (unlinkat(where.Folder(), where.Name(), 0) != 0)
        return compat::FailWithErrno(errno);
    return TRUE;
}

DWORD WINAPI GetFileAttributesA(LPCSTR name)
{
    struct stat status;
    if (!name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const compat::NameInFolder where(name);
    if (where.Error() || fstatat(where.Folder(), where.Name(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    {
        compat::FailWithErrno(where.Error() ? where.Error() : errno);
        return INVALID_FILE_ATTRIBUTES;
    }
    return S_ISLNK(status.st_mode)   ? FILE_ATTRIBUTE_REPARSE_POINT
           : S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY
                                     : FILE_ATTRIBUTE_NORMAL;
}
