// Faults of single system calls of the platform stand-in, for tests of what it and the save do on faults
// that no disk shows on demand: a write that takes no byte, a folder's fsync failing with EIO, fsetxattr
// failing with ENOSPC, an unlink refused. A test arms a Fault for as long as it lives; the calls it names
// then fail with its error, every other call is made as it would be.
//
// How: the test executable defines the C library's open, openat, write, fsync, fsetxattr, fremovexattr,
// unlink, unlinkat, rename, renameat, renameat2, link, linkat, flock, statx, fchmod and flistxattr itself
// (tests/SystemCallInterposers.h, included by exactly one support .cpp of each test folder that arms faults).
// The stand-in is linked into the executable, so its calls are these; each makes the real call (found once
// with dlsym(RTLD_NEXT): under a sanitizer, the sanitizer's own interceptor, which then makes it) unless a
// fault takes it. Calls the C library makes inside itself (fopen, std::ofstream) never pass here.
//
// A fault takes only calls on paths that match its pattern, so that what gtest and other threads write
// is never hit: name the test's own files. A call on a descriptor is matched by the path the system shows
// for it (/proc/self/fd), a call of two paths (rename, link) where either matches, a relative path made
// whole from the working folder or the descriptor it is relative to. Arming, disarming and the calls may
// come from any thread. A child process (OtherUser::Run) starts with the faults armed at its fork.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace KorvanTest
{

// Each kind takes the calls of its names: Open open and openat, Unlink unlink and unlinkat, Rename rename
// and renameat.
enum class SystemCall
{
    Open,
    Write,
    Fsync,
    Fsetxattr,
    Fremovexattr,
    Unlink,
    Rename,
    Renameat2,
    Link,
    Linkat,
    Flock,
    Statx,
    Fchmod,
    Flistxattr,
};

// Which calls a fault takes: those on paths that match a shell pattern (fnmatch(3) without flags, so that
// '*' matches '/' too), and where asked only those on a folder.
struct CallsOn
{
    std::string pattern;
    bool foldersOnly = false;
};

// Calls on a file, or a descriptor of a file, whose path matches the pattern.
inline CallsOn PathsLike(std::string pattern)
{
    return {std::move(pattern), false};
}

// Calls on a folder, or a descriptor of one, whose path matches the pattern: a folder's fsync, which
// nothing of gtest's makes.
inline CallsOn FoldersLike(std::string pattern)
{
    return {std::move(pattern), true};
}

// While it lives, the next `times` calls of the kind that it takes fail with the error (errno set, -1
// answered), not made. Where several faults take a call, the one armed last does.
class Fault
{
public:
    // For times: every call, for as long as the fault lives.
    static constexpr int Always = -1;
    // For the error of a write: it answers 0, having taken no byte.
    static constexpr int TakesNothing = 0;
    // For the error of any call: the process is killed (SIGKILL) instead of making it, as a process cut
    // off at that step is.
    static constexpr int EndsProcess = -1;

    Fault(SystemCall call, CallsOn on, int error, int times = 1);
    // The same, but each call it takes first runs `first` (outside the table's lock, so that it may make
    // calls of its own, in a child process too), then fails with the error, or where that is 0 is made.
    Fault(SystemCall call, CallsOn on, std::function<void()> first, int error, int times = 1);
    ~Fault();
    Fault(const Fault&) = delete;
    Fault& operator=(const Fault&) = delete;

    // The calls it took so far.
    int Taken() const { return taken.load(); }

private:
    friend struct FaultTable;
    const SystemCall call;
    const CallsOn on;
    const int error;
    const std::function<void()> first;
    // Calls still to take (under the table's lock), Always for no end.
    int left;
    std::atomic<int> taken{0};
    Fault* next = nullptr;
};

// A file that open(O_CREAT) was asked to make, with what it was asked.
struct Creation
{
    // Whole, as the fault patterns match it.
    std::string path;
    int flags;
    mode_t mode;
    // Whether the open succeeded.
    bool made;
};

// While it lives, keeps every open(O_CREAT) of a path that matches the pattern: the mode a file is made
// with, which a look at the file afterwards cannot tell.
class CreationRecorder
{
public:
    explicit CreationRecorder(std::string pattern);
    ~CreationRecorder();
    CreationRecorder(const CreationRecorder&) = delete;
    CreationRecorder& operator=(const CreationRecorder&) = delete;

    // Those kept so far, in the order they were made.
    std::vector<Creation> Creations() const;

private:
    friend struct FaultTable;
    const std::string pattern;
    // Under the table's lock.
    std::vector<Creation> kept;
    CreationRecorder* next = nullptr;
};

} // namespace KorvanTest
