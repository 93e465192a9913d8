// The system calls of tests/SystemCallFaults.h, defined in the test executable so that the stand-in's calls
// come here first, and the table of faults they consult. Include it from exactly one support .cpp (not a
// *Test.cpp) of a test folder: every .cpp of the folder is linked into its executable, and the calls may be
// defined once only.
//
// Nothing here may be set up by a constructor: the calls come from the first moments of the process on
// (other libraries' constructors), so the table is only constant-initialised atomics, a mutex and lists.
#pragma once

#include "tests/SystemCallFaults.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace KorvanTest
{

struct FaultTable
{
    static constexpr int Calls = (int)SystemCall::Flistxattr + 1;

    // The faults armed for each kind of call and the recorders alive: a call of a kind none is armed for
    // passes straight through, without the lock.
    static inline std::atomic<int> armed[Calls] = {};
    static inline std::atomic<int> recording{0};
    static inline std::mutex lock;
    // Newest first, under the lock.
    static inline Fault* faults = nullptr;
    static inline CreationRecorder* recorders = nullptr;

    static bool Armed(SystemCall call) { return armed[(int)call].load(std::memory_order_acquire) > 0; }

    // The real function of the name, looked up once; the process cannot go on without it.
    template <class Function> static Function Real(std::atomic<void*>& found, const char* name)
    {
        void* function = found.load(std::memory_order_acquire);
        if (!function)
        {
            function = dlsym(RTLD_NEXT, name);
            if (!function)
            {
                std::fprintf(stderr, "SystemCallFaults: no %s after the test executable's\n", name);
                std::abort();
            }
            found.store(function, std::memory_order_release);
        }
        return reinterpret_cast<Function>(function);
    }

    static std::string PathOf(int descriptor)
    {
        char link[PATH_MAX];
        char own[64];
        std::snprintf(own, sizeof own, "/proc/self/fd/%d", descriptor);
        const ssize_t length = readlink(own, link, sizeof link);
        return length > 0 && (size_t)length < sizeof link ? std::string(link, (size_t)length) : std::string();
    }

    // The path made whole against the folder of the descriptor it is relative to.
    static std::string PathAt(int folder, const char* path)
    {
        if (!path)
            return std::string();
        if (path[0] == '/')
            return path;
        std::string base;
        if (folder == AT_FDCWD)
        {
            char working[PATH_MAX];
            if (getcwd(working, sizeof working))
                base = working;
        }
        else
            base = PathOf(folder);
        return base + "/" + path;
    }

    static bool IsFolder(int descriptor)
    {
        struct stat status;
        return fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
    }
    static bool IsFolder(const std::string& path)
    {
        struct stat status;
        return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    }

    // Whether a fault takes the call on the paths (one, or two of which either may match) and of a
    // folder or not; if so, the error it fails with in error. A fault that runs a piece first and has no
    // error lets the call be made after all.
    static bool Take(SystemCall call, const std::string& path, const std::string& other, bool folder,
                     int& error)
    {
        std::function<void()> first;
        {
            std::lock_guard<std::mutex> hold(lock);
            Fault* fault = faults;
            for (; fault; fault = fault->next)
            {
                if (fault->call != call || fault->left == 0 || (fault->on.foldersOnly && !folder))
                    continue;
                const bool matches =
                    (!path.empty() && fnmatch(fault->on.pattern.c_str(), path.c_str(), 0) == 0) ||
                    (!other.empty() && fnmatch(fault->on.pattern.c_str(), other.c_str(), 0) == 0);
                if (matches)
                    break;
            }
            if (!fault)
                return false;
            if (fault->left > 0)
                --fault->left;
            fault->taken.fetch_add(1);
            error = fault->error;
            first = fault->first;
        }
        if (error == Fault::EndsProcess)
            kill(getpid(), SIGKILL);
        if (!first)
            return true;
        first();
        return error != 0;
    }

    // The same for a call on a descriptor.
    static bool Take(SystemCall call, int descriptor, int& error)
    {
        if (!Armed(call))
            return false;
        const int was = errno;
        const bool taken = Take(call, PathOf(descriptor), std::string(), IsFolder(descriptor), error);
        errno = was;
        return taken;
    }

    // The same for a call on one path or two, relative to the descriptors' folders.
    static bool Take(SystemCall call, int folder, const char* path, int otherFolder, const char* other,
                     int& error)
    {
        if (!Armed(call))
            return false;
        const int was = errno;
        const std::string whole = PathAt(folder, path);
        const std::string otherWhole = other ? PathAt(otherFolder, other) : std::string();
        const bool taken = Take(call, whole, otherWhole, IsFolder(whole), error);
        errno = was;
        return taken;
    }

    static void Record(int folder, const char* path, int flags, mode_t mode, bool made)
    {
        if (recording.load(std::memory_order_acquire) == 0)
            return;
        const int was = errno;
        const std::string whole = PathAt(folder, path);
        {
            std::lock_guard<std::mutex> hold(lock);
            for (CreationRecorder* recorder = recorders; recorder; recorder = recorder->next)
                if (fnmatch(recorder->pattern.c_str(), whole.c_str(), 0) == 0)
                    recorder->kept.push_back({whole, flags, mode, made});
        }
        errno = was;
    }
};

Fault::Fault(SystemCall call, CallsOn on, int error, int times)
    : Fault(call, std::move(on), nullptr, error, times)
{
}

Fault::Fault(SystemCall call, CallsOn on, std::function<void()> first, int error, int times)
    : call(call), on(std::move(on)), error(error), first(std::move(first)), left(times)
{
    std::lock_guard<std::mutex> hold(FaultTable::lock);
    next = FaultTable::faults;
    FaultTable::faults = this;
    FaultTable::armed[(int)call].fetch_add(1, std::memory_order_release);
}

Fault::~Fault()
{
    std::lock_guard<std::mutex> hold(FaultTable::lock);
    for (Fault** at = &FaultTable::faults; *at; at = &(*at)->next)
        if (*at == this)
        {
            *at = next;
            break;
        }
    FaultTable::armed[(int)call].fetch_sub(1, std::memory_order_release);
}

CreationRecorder::CreationRecorder(std::string pattern) : pattern(std::move(pattern))
{
    std::lock_guard<std::mutex> hold(FaultTable::lock);
    next = FaultTable::recorders;
    FaultTable::recorders = this;
    FaultTable::recording.fetch_add(1, std::memory_order_release);
}

CreationRecorder::~CreationRecorder()
{
    std::lock_guard<std::mutex> hold(FaultTable::lock);
    for (CreationRecorder** at = &FaultTable::recorders; *at; at = &(*at)->next)
        if (*at == this)
        {
            *at = next;
            break;
        }
    FaultTable::recording.fetch_sub(1, std::memory_order_release);
}

std::vector<Creation> CreationRecorder::Creations() const
{
    std::lock_guard<std::mutex> hold(FaultTable::lock);
    return kept;
}

} // namespace KorvanTest

// Each call: the fault's error where one takes it, else the real call.
#define KORVAN_REAL(name)                                                                                    \
    (                                                                                                        \
        []() -> decltype(&::name)                                                                            \
        {                                                                                                    \
            static std::atomic<void*> found{nullptr};                                                        \
            return KorvanTest::FaultTable::Real<decltype(&::name)>(found, #name);                            \
        }())

namespace KorvanTest
{
// open and openat: the fault's error where one takes the call, else the real call; a file made is
// recorded either way.
template <class Real> int OpenAt(int folder, const char* path, int flags, mode_t mode, Real real)
{
    const bool making = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    int error = 0;
    if (FaultTable::Take(SystemCall::Open, folder, path, AT_FDCWD, nullptr, error))
    {
        if (making)
            FaultTable::Record(folder, path, flags, mode, false);
        errno = error;
        return -1;
    }
    const int descriptor = real();
    if (making)
        FaultTable::Record(folder, path, flags, mode, descriptor >= 0);
    return descriptor;
}

// The mode of a call that makes a file, which only such a call passes.
#define KORVAN_OPEN_MODE(flags, mode)                                                                        \
    if (((flags)&O_CREAT) != 0 || ((flags)&O_TMPFILE) == O_TMPFILE)                                          \
    {                                                                                                        \
        va_list rest;                                                                                        \
        va_start(rest, flags);                                                                               \
        mode = (mode_t)va_arg(rest, unsigned int);                                                           \
        va_end(rest);                                                                                        \
    }
} // namespace KorvanTest

extern "C" int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    KORVAN_OPEN_MODE(flags, mode)
    return KorvanTest::OpenAt(AT_FDCWD, path, flags, mode,
                              [&] { return KORVAN_REAL(open)(path, flags, mode); });
}

extern "C" int openat(int folder, const char* path, int flags, ...)
{
    mode_t mode = 0;
    KORVAN_OPEN_MODE(flags, mode)
    return KorvanTest::OpenAt(folder, path, flags, mode,
                              [&] { return KORVAN_REAL(openat)(folder, path, flags, mode); });
}

#undef KORVAN_OPEN_MODE

extern "C" ssize_t write(int descriptor, const void* bytes, size_t count)
{
    int error = 0;
    if (KorvanTest::FaultTable::Take(KorvanTest::SystemCall::Write, descriptor, error))
    {
        if (error == KorvanTest::Fault::TakesNothing)
            return 0;
        errno = error;
        return -1;
    }
    return KORVAN_REAL(write)(descriptor, bytes, count);
}

extern "C" int fsync(int descriptor)
{
    int error = 0;
    if (KorvanTest::FaultTable::Take(KorvanTest::SystemCall::Fsync, descriptor, error))
    {
        errno = error;
        return -1;
    }
    return KORVAN_REAL(fsync)(descriptor);
}

extern "C" int fsetxattr(int descriptor, const char* name, const void* value, size_t size, int flags) noexcept
{
    int error = 0;
    if (KorvanTest::FaultTable::Take(KorvanTest::SystemCall::Fsetxattr, descriptor, error))
    {
        errno = error;
        return -1;
    }
    return KORVAN_REAL(fsetxattr)(descriptor, name, value, size, flags);
}

extern "C" int fremovexattr(int descriptor, const char* name) noexcept
{
    int error = 0;
    if (KorvanTest::FaultTable::Take(KorvanTest::SystemCall::Fremovexattr, descriptor, error))
    {
        errno = error;
        return -1;
    }
    return KORVAN_REAL(fremovexattr)(descriptor, name);
}

extern "C" int unlink(const char* path) noexcept
{
    int error = 0;
    if (KorvanTest::FaultTable::Take(KorvanTest::SystemCall::Unlink, AT_FDCWD, path, AT_FDCWD, nullptr,
                                     error))
    {
        errno = error;
        return -1;
    }
    return KORVAN_REAL(unlink)(path);
}

extern "C" int unlinkat(int folder, const char* path, int flags) noexcept
{
    int error = 0;
    if (KorvanTest::FaultTable::Take(KorvanTest::SystemCall::Unlink, folder, path, AT_FDCWD, nullptr, error))
    {
        errno = error;
        return -1;
    }
    return KORVAN_REAL(unlinkat)(folder, path, flags);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept
{
    int error = 0;
    if (KorvanTest::FaultTable::Take(KorvanTest::SystemCall::Rename, fromFolder, from, toFolder, to, error))
    {
        errno = error;
        return -1;
    }
    return KORVAN_REAL(renameat)(fromFolder, from, toFolder, to);
}

extern "C" int flock(int descriptor, int operation) noexcept
{
    int error = 0;
    if (KorvanTest::FaultTable::Take(KorvanTest::SystemCall::Flock, descriptor, error))
    {
        errno = error;
        return -1;
    }
    return KORVAN_REAL(flock)(descriptor, operation);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    int error = 0;
    if (KorvanTest::FaultTable::Take(KorvanTest::SystemCall::Rename, AT_FDCWD, from, AT_FDCWD, to, error))
    {
        errno = error;
        return -1;
    }
    return KORVAN_REAL(rename)(from, to);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) noexcept
{
    int error = 0;
    if (KorvanTest::FaultTable::Take(KorvanTest::SystemCall::Renameat2, fromFolder, from, toFolder, to,
                                     error))
    {
        errno = error;
        return -1;
    }
    return KORVAN_REAL(renameat2)(fromFolder, from, toFolder, to, flags);
}

extern "C" int link(const char* from, const char* to) noexcept
{
    int error = 0;
    if (KorvanTest::FaultTable::Take(KorvanTest::SystemCall::Link, AT_FDCWD, from, AT_FDCWD, to, error))
    {
        errno = error;
        return -1;
    }
    return KORVAN_REAL(link)(from, to);
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept
{
    int error = 0;
    if (KorvanTest::FaultTable::Take(KorvanTest::SystemCall::Linkat, fromFolder, from, toFolder, to, error))
    {
        errno = error;
        return -1;
    }
    return KORVAN_REAL(linkat)(fromFolder, from, toFolder, to, flags);
}

extern "C" int statx(int folder, const char* path, int flags, unsigned int mask,
                     struct statx* status) noexcept
{
    int error = 0;
    if (KorvanTest::FaultTable::Take(KorvanTest::SystemCall::Statx, folder, path, AT_FDCWD, nullptr, error))
    {
        errno = error;
        return -1;
    }
    return KORVAN_REAL(statx)(folder, path, flags, mask, status);
}

extern "C" int fchmod(int descriptor, mode_t mode) noexcept
{
    int error = 0;
    if (KorvanTest::FaultTable::Take(KorvanTest::SystemCall::Fchmod, descriptor, error))
    {
        errno = error;
        return -1;
    }
    return KORVAN_REAL(fchmod)(descriptor, mode);
}

extern "C" ssize_t flistxattr(int descriptor, char* names, size_t size) noexcept
{
    int error = 0;
    if (KorvanTest::FaultTable::Take(KorvanTest::SystemCall::Flistxattr, descriptor, error))
    {
        errno = error;
        return -1;
    }
    return KORVAN_REAL(flistxattr)(descriptor, names, size);
}

#undef KORVAN_REAL
