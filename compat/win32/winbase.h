// The kernel32 subset of the platform stand-in: last error, handles, folder listing, threads, mutexes,
// sleeping and the clocks.
#pragma once

#include "compat/win32/windef.h"

#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

// Last-error codes.
#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_NO_MORE_FILES 18u
#define ERROR_NOT_SUPPORTED 50u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_NOT_OWNER 288u

DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD error);

typedef struct _SECURITY_ATTRIBUTES
{
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// Closes a thread or mutex handle; the object goes when its last handle is closed.
BOOL WINAPI CloseHandle(HANDLE object);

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
