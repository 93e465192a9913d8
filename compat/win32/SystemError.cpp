// Error numbers and last-error codes, and FormatMessageA's texts of them.
#include "compat/win32/SystemError.h"
#include "compat/win32/winbase.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace compat
{
namespace
{
struct Twin
{
    int number;
    DWORD code;
};

// Codes of the platform with the number of the same meaning. Read from the left a number has one code,
// from the right a code one number; ERROR_ALREADY_EXISTS and ERROR_PATH_NOT_FOUND come second, for the
// calls that answer them.
const Twin Twins[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {EROFS, ERROR_WRITE_PROTECT},
    {ENOTSUP, ERROR_NOT_SUPPORTED},
    {EEXIST, ERROR_FILE_EXISTS},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENOSPC, ERROR_DISK_FULL},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {EBUSY, ERROR_BUSY},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EFBIG, ERROR_FILE_TOO_LARGE},
    {EMLINK, ERROR_TOO_MANY_LINKS},
    {EPERM, ERROR_PRIVILEGE_NOT_HELD},
    {EWOULDBLOCK, ERROR_LOCK_VIOLATION},
    {EEXIST, ERROR_ALREADY_EXISTS},
    {ENOENT, ERROR_PATH_NOT_FOUND},
    {ENOTDIR, ERROR_DIRECTORY},
};
} // namespace

DWORD ErrorFromErrno(int number)
{
    for (const Twin& twin : Twins)
        if (twin.number == number)
            return twin.code;
    return APPLICATION_ERROR_MASK | (DWORD)number;
}

int ErrnoFromError(DWORD code)
{
    if (code & APPLICATION_ERROR_MASK)
        return (int)(code & ~APPLICATION_ERROR_MASK);
    for (const Twin& twin : Twins)
        if (twin.code == code)
            return twin.number;
    return 0;
}

BOOL FailWithErrno(int number)
{
    SetLastError(ErrorFromErrno(number));
    return FALSE;
}
} // namespace compat

DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, va_list*)
{
    const int number = compat::ErrnoFromError(messageId);
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || (flags & FORMAT_MESSAGE_IGNORE_INSERTS) == 0 || !buffer)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (number <= 0)
    {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    char text[256];
    const std::string said = strerror_r(number, text, sizeof text);
    if (said.size() + 1 > size)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, said.c_str(), said.size() + 1);
    return (DWORD)said.size();
}
