// The kernel32 subset of the platform stand-in: last error and its text, handles, files, folder listing,
// threads, mutexes, sleeping and the clocks.
#pragma once

#include "compat/win32/windef.h"

#include <cstdarg>

#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

// Last-error codes.
#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_LOCK_VIOLATION 33u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_NO_MORE_FILES 18u
#define ERROR_NOT_SUPPORTED 50u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_NOT_OWNER 288u
#define ERROR_WRITE_PROTECT 19u
#define ERROR_NOT_SAME_DEVICE 17u
#define ERROR_FILE_EXISTS 80u
#define ERROR_DISK_FULL 112u
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_DIR_NOT_EMPTY 145u
#define ERROR_BUSY 170u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_FILENAME_EXCED_RANGE 206u
#define ERROR_DIRECTORY 267u
#define ERROR_FILE_TOO_LARGE 223u
#define ERROR_MR_MID_NOT_FOUND 317u
#define ERROR_TOO_MANY_LINKS 1142u
#define ERROR_PRIVILEGE_NOT_HELD 1314u
#define ERROR_TOO_MANY_OPEN_FILES 4u
// The system's reasons that have no code of the platform's own come as application codes (bit 29), whose
// text FormatMessageA gives all the same.
#define APPLICATION_ERROR_MASK 0x20000000u

DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD error);

// The text of a last-error code: only FORMAT_MESSAGE_FROM_SYSTEM with FORMAT_MESSAGE_IGNORE_INSERTS into
// the caller's buffer. The text is the system's own (the C runtime's strerror), without a line break at
// its end; the result is its length, or 0 (ERROR_MR_MID_NOT_FOUND for a code without a text,
// ERROR_INSUFFICIENT_BUFFER when it does not fit with its terminator).
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                            DWORD size, va_list* arguments);

typedef struct _SECURITY_ATTRIBUTES
{
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// Closes a thread, mutex or file handle; the object goes when its last handle is closed. A file whose
// close the system refuses reports it (FALSE, its reason) and is closed all the same.
BOOL WINAPI CloseHandle(HANDLE object);

// Files, for saving them whole and safely. Only what a safe save needs: the sharing mode is not enforced
// (no file is locked against others) but for a folder held (below), no security attributes or overlapped
// writes. Errors of the system come as the platform's codes where it has one (ERROR_FILE_NOT_FOUND,
// ERROR_ACCESS_DENIED, ERROR_DISK_FULL, ERROR_FILE_TOO_LARGE, ERROR_WRITE_PROTECT, ERROR_PRIVILEGE_NOT_HELD
// for an operation not permitted...) and as application codes otherwise (a folder opened for writing, a
// path through a plain file, a link loop, a pipe without a reader).
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
// CREATE_NEW makes the file and fails with ERROR_FILE_EXISTS when anything, a link included, has the
// name; OPEN_EXISTING follows links to the file they name.
#define CREATE_NEW 1u
#define OPEN_EXISTING 3u
// A new file only this process's user may read and write, whatever the process gives new files.
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
// Asked when opening a folder, which is opened for reading. A folder opened so for reading without
// FILE_SHARE_DELETE is held while its handle is open: as on the platform, where no one may then rename or
// remove it, a path of this process whose folder part (all of it up to its last '/', "." for a bare name)
// is the path the folder was opened by leads into the folder held, in every file call (CreateFileA,
// CreateHardLinkA, MoveFileExA, DeleteFileA, GetFileAttributesA, FindFirstFileA), wherever the folder has
// been moved since and whatever stands at its old path now; the calls look the name up in the folder
// itself, so that the whole path may also be longer than a path may be, if the name is not.
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u
// What has the name is opened, a link itself instead of what it leads to.
#define FILE_FLAG_OPEN_REPARSE_POINT 0x00200000u
#define FILE_TYPE_UNKNOWN 0u
#define FILE_TYPE_DISK 1u
#define FILE_TYPE_CHAR 2u
#define FILE_TYPE_PIPE 3u
#define FILE_NAME_NORMALIZED 0x0u
#define FILE_BEGIN 0u
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_WRITE_THROUGH 0x00000008u
#define LOCKFILE_FAIL_IMMEDIATELY 0x00000001u
#define LOCKFILE_EXCLUSIVE_LOCK 0x00000002u

typedef struct _OVERLAPPED
{
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

// Opening never waits: a pipe without a reader fails at once (its reason, "No such device or address")
// instead of waiting for one; what is opened is then read and written as usual, waiting where it must.
// Opened with neither GENERIC_READ nor GENERIC_WRITE, only what the file is may be asked of the handle
// (GetFileInformationByHandle), and a device is not opened.
// A new file gets the permissions the process gives new files, but one made with
// FILE_ATTRIBUTE_TEMPORARY, which only this process's user may read and write, and one made with a
// template: made private, it gets the template's owner and group, permissions, access control list and
// user attributes before the call returns. Where it cannot have all of them, for the owner (or group) is
// not this process's to give (ERROR_PRIVILEGE_NOT_HELD) or an attribute cannot be set on it
// (ERROR_NOT_SUPPORTED), it is removed again and the call fails; a file system that stores no owners or
// permissions at all is no failure. A temporary file made with a template is a copy this process keeps:
// it gets the template's owner only where this process may give it (else it is this process's), and the
// template's group, access control list, user attributes and permissions (without set-id bits) where it
// may have them all, so that whoever may read the template may read it; else it stays private. The
// template must be open for reading.
HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                          DWORD disposition, DWORD flags, HANDLE templateFile);
// Writes every byte or fails with the reason; written says how many reached the file. A pipe whose reader
// left fails with its reason ("Broken pipe"), and a write past the process's file size limit with its
// ("File too large"), never with the signal that would end the process; a file that takes none of the
// bytes without a reason fails with "Input/output error".
BOOL WINAPI WriteFile(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written, LPOVERLAPPED overlapped);
// Reads up to count bytes; read says how many, 0 at the end of the file.
BOOL WINAPI ReadFile(HANDLE file, LPVOID bytes, DWORD count, LPDWORD read, LPOVERLAPPED overlapped);
// Moves the position of the next read or write: only from the start (FILE_BEGIN), within 2 GiB.
DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, LPLONG distanceHigh, DWORD method);
// The file ends at the position of the next read or write (past the file size limit: "File too large",
// no signal).
BOOL WINAPI SetEndOfFile(HANDLE file);
// Returns once what was written is on the disk.
BOOL WINAPI FlushFileBuffers(HANDLE file);
// FILE_TYPE_DISK for a plain file, FILE_TYPE_CHAR for a character device, FILE_TYPE_PIPE for a pipe or
// socket, FILE_TYPE_UNKNOWN (last error ERROR_SUCCESS) for anything else, such as a block device.
DWORD WINAPI GetFileType(HANDLE file);

typedef struct _BY_HANDLE_FILE_INFORMATION
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
} BY_HANDLE_FILE_INFORMATION, *LPBY_HANDLE_FILE_INFORMATION;

// The file's size, its number of names (hard links), and its identity: the volume's serial number and the
// file's index on it, which together tell one file (or folder) from another. Only those and
// FILE_ATTRIBUTE_DIRECTORY; the times are 0.
BOOL WINAPI GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information);
// The file's absolute path with every link resolved: the file itself, where a link named it. The result
// is the length, or the size needed (terminator included) when the buffer is too small.
DWORD WINAPI GetFinalPathNameByHandleA(HANDLE file, LPSTR path, DWORD size, DWORD flags);
// Takes the file's (or folder's) lock, which every range shares: exclusive with LOCKFILE_EXCLUSIVE_LOCK,
// waiting while another handle holds it unless LOCKFILE_FAIL_IMMEDIATELY (then ERROR_LOCK_VIOLATION). The
// lock goes with the handle's close. A file system without locks fails with ERROR_NOT_SUPPORTED.
BOOL WINAPI LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD bytesLow, DWORD bytesHigh,
                       LPOVERLAPPED overlapped);
// Gives the lock back, every range of it.
BOOL WINAPI UnlockFileEx(HANDLE file, DWORD reserved, DWORD bytesLow, DWORD bytesHigh,
                         LPOVERLAPPED overlapped);
// A second name for the existing file (a link to it is followed); fails with ERROR_ALREADY_EXISTS when
// the new name is taken.
BOOL WINAPI CreateHardLinkA(LPCSTR newName, LPCSTR existing, LPSECURITY_ATTRIBUTES attributes);
// Renames within a file system. Without MOVEFILE_REPLACE_EXISTING a taken name fails with
// ERROR_ALREADY_EXISTS; with it, a file at the name is replaced in one step (a link there is replaced
// itself). A file system that cannot rename without replacing gets a second name and loses the first,
// and one without second names (FAT) a check that the name is free and a rename, which replaces a file
// that another program makes at the name in between. MOVEFILE_WRITE_THROUGH returns once the move is on
// the disk; a failure to make it so is reported though the move was made.
BOOL WINAPI MoveFileExA(LPCSTR existing, LPCSTR newName, DWORD flags);
// Removes the name (a link, not what it names).
BOOL WINAPI DeleteFileA(LPCSTR name);
// The attributes of what has the name, not followed: FILE_ATTRIBUTE_REPARSE_POINT for a link (whether or
// not it leads anywhere), FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL for anything else;
// INVALID_FILE_ATTRIBUTES (with the reason) where nothing has it.
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
DWORD WINAPI GetFileAttributesA(LPCSTR name);

// Who owns what: a security identifier (SID) for each user of the system, the same for the same user, told
// apart by EqualSid; a file's owner comes from GetSecurityInfo (aclapi.h), this process's user from its
// token. Only the owner is known, no access control entries.
typedef void* PSID;
typedef void* PSECURITY_DESCRIPTOR;
typedef void* HLOCAL;
typedef struct _SID_AND_ATTRIBUTES
{
    PSID Sid;
    DWORD Attributes;
} SID_AND_ATTRIBUTES;
typedef struct _TOKEN_USER
{
    SID_AND_ATTRIBUTES User;
} TOKEN_USER, *PTOKEN_USER;
typedef enum _TOKEN_INFORMATION_CLASS
{
    TokenUser = 1,
} TOKEN_INFORMATION_CLASS;
BOOL WINAPI EqualSid(PSID one, PSID other);
// The token of this process, whose user is the one whose rights the process has (its effective user).
HANDLE WINAPI GetCurrentProcessToken();
// TokenUser only: a TOKEN_USER whose SID lies in the same buffer. Where the buffer is too small, FALSE
// with ERROR_INSUFFICIENT_BUFFER and the size needed in returned.
BOOL WINAPI GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID information, DWORD size,
                                LPDWORD returned);
// Frees what a call handed out to be freed so (a security descriptor); null is nothing.
HLOCAL WINAPI LocalFree(HLOCAL memory);

// Folder listing.
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u

typedef struct _WIN32_FIND_DATAA
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

// The pattern is a folder path (with '/' or '\\' separators) followed by a name that may hold the
// wildcards '*' and '?'. The folder's "." and ".." come first, then the other entries ordered by name.
HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL WINAPI FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data);
BOOL WINAPI FindClose(HANDLE search);

// Threads.
typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);

#define CREATE_SUSPENDED 0x00000004u

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// A suspended thread runs nothing until its suspend count drops to 0. SuspendThread works on a thread
// that has not started running; a running thread cannot be stopped from outside on this platform, so
// it fails with ERROR_NOT_SUPPORTED. TerminateThread ends a thread that has not started without running
// its function; a running thread cannot be killed safely either, so it fails with ERROR_NOT_SUPPORTED
// and the thread goes on until its function returns.
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize,
                           LPTHREAD_START_ROUTINE function, LPVOID parameter, DWORD flags, LPDWORD threadId);
DWORD WINAPI ResumeThread(HANDLE thread);
DWORD WINAPI SuspendThread(HANDLE thread);
BOOL WINAPI TerminateThread(HANDLE thread, DWORD exitCode);

// Waits for a thread to end or for ownership of a mutex; milliseconds may be INFINITE.
DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD milliseconds);

void WINAPI Sleep(DWORD milliseconds);

// Mutexes: recursive for their owner; a mutex whose owner thread ended while holding it is handed to
// the next waiter with WAIT_ABANDONED. Only unnamed mutexes exist.
HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
BOOL WINAPI ReleaseMutex(HANDLE mutex);

// Clocks: a monotonic performance counter, and wall-clock time in 100-nanosecond units since 1601.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);
void WINAPI GetSystemTimeAsFileTime(LPFILETIME time);
BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local);

// Ends the process at once with the code (the C runtime's exit).
void WINAPI ExitProcess(UINT exitCode);
