// Places that refuse what is written to them, as a user's disk can: a file-size limit, a small file system
// that is full, out of inodes or read-only, a name the folder may not replace, a folder or a file that
// may not be written, a folder that another save holds, and a pipe whose reader leaves.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace KorvanTest
{

// While it lives, files of this process may not grow beyond the given bytes. With the signal ignored a
// write beyond fails with "File too large"; without, the signal ends the process, as it ends a program
// that does not ignore it. Made() tells whether the limit could be set.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes, bool ignoreSignal = true) : ignored(ignoreSignal)
    {
        if (ignored)
            signal = std::signal(SIGXFSZ, SIG_IGN);
        made = getrlimit(RLIMIT_FSIZE, &saved) == 0;
        struct rlimit limit = saved;
        limit.rlim_cur = bytes;
        made = made && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (made)
            setrlimit(RLIMIT_FSIZE, &saved);
        if (ignored)
            std::signal(SIGXFSZ, signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Made() const { return made; }

private:
    bool ignored;
    bool made = false;
    struct rlimit saved = {};
    void (*signal)(int) = SIG_DFL;
};

// A small file system of its own (64 KiB of memory unless the options say otherwise) mounted on an empty
// folder, unmounted when it goes. Mounting needs the right to (root), which a machine may not give:
// Mounted() tells.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(const std::filesystem::path& folder, const std::string& options = "size=64k")
        : folder(folder)
    {
        std::filesystem::create_directories(folder);
        mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        struct stat status;
        mounted = mounted && stat(folder.c_str(), &status) == 0;
        if (mounted)
            device = status.st_dev;
    }
    ~SmallFileSystem()
    {
        if (mounted)
            umount2(folder.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return mounted; }

    // Takes every byte that is left, with a file of its own. Only on the file system this made, still
    // mounted where it was: anywhere else it would fill the disk beneath, so it refuses (a test failure,
    // nothing written) and answers false.
    bool Fill() const
    {
        if (!IsOwn())
        {
            ADD_FAILURE() << "Fill: " << folder << " is not the small file system made for the test";
            return false;
        }
        std::ofstream filler(folder / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), (std::streamsize)block.size()) && filler.flush())
        {
        }
        return true;
    }

    // Nothing can be written on it any more.
    bool MakeReadOnly() const
    {
        return IsOwn() && mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    bool IsOwn() const
    {
        struct stat status;
        struct statfs system;
        return mounted && stat(folder.c_str(), &status) == 0 && status.st_dev == device &&
               statfs(folder.c_str(), &system) == 0 && system.f_type == TMPFS_MAGIC &&
               (unsigned long long)system.f_blocks * system.f_bsize <= 16ull << 20;
    }

    std::filesystem::path folder;
    bool mounted = false;
    dev_t device = 0;
};

// The source bound over the name of the target (a file over a file, a folder over a folder), undone when
// it goes: the folder of the target may not replace that name ("Device or resource busy"). Read-only, no
// one may write there through the target ("Read-only file system"); bound onto itself, that makes a file
// or a folder that may not be written even by root. Needs the right to mount: Mounted() tells.
class BindMount
{
public:
    BindMount(const std::filesystem::path& source, const std::filesystem::path& target, bool readOnly = false)
        : target(target)
    {
        mounted = mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (mounted && readOnly &&
            mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        {
            umount2(target.c_str(), MNT_DETACH);
            mounted = false;
        }
    }
    ~BindMount()
    {
        if (mounted)
            umount2(target.c_str(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    bool Mounted() const { return mounted; }

private:
    std::filesystem::path target;
    bool mounted = false;
};

// A file or folder that this process may not write: its permissions say so for a user, while root, whom
// permissions do not stop, gets a read-only binding of it onto itself. Reason() is what the system
// answers a write there; empty where neither could be made.
class Unwritable
{
public:
    explicit Unwritable(const std::filesystem::path& at) : at(at)
    {
        if (geteuid() != 0)
        {
            const bool folder = std::filesystem::is_directory(at);
            std::filesystem::permissions(at, folder ? std::filesystem::perms(0555)
                                                    : std::filesystem::perms(0444));
            reason = "Permission denied";
            changed = true;
            return;
        }
        binding.reset(new BindMount(at, at, true));
        if (binding->Mounted())
            reason = "Read-only file system";
    }
    ~Unwritable()
    {
        if (changed)
            std::filesystem::permissions(at, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    const std::string& Reason() const { return reason; }

private:
    std::filesystem::path at;
    std::unique_ptr<BindMount> binding;
    std::string reason;
    bool changed = false;
};

// A reader of the pipe at the path that takes one byte of what comes and leaves, as a program that reads
// a save's output and quits does. Its pipe holds Holds() bytes, so that a writer of more than that and
// the byte meets the reader gone ("Broken pipe"), which must end the write, not the writing process.
class LeavingReader
{
public:
    explicit LeavingReader(const std::string& path)
        : pipe(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), done(eventfd(0, EFD_CLOEXEC))
    {
        if (pipe < 0 || done < 0)
            return;
        const int size = fcntl(pipe, F_SETPIPE_SZ, 4096);
        holds = size > 0 ? (size_t)size : (size_t)fcntl(pipe, F_GETPIPE_SZ);
        reader = std::thread([this] { Run(); });
    }
    ~LeavingReader()
    {
        if (reader.joinable())
        {
            const uint64_t one = 1;
            if (write(done, &one, sizeof one) != (ssize_t)sizeof one)
                ADD_FAILURE() << "the pipe's reader could not be told to finish";
            reader.join();
        }
        if (pipe >= 0)
            close(pipe);
        if (done >= 0)
            close(done);
    }
    LeavingReader(const LeavingReader&) = delete;
    LeavingReader& operator=(const LeavingReader&) = delete;

    bool Opened() const { return reader.joinable(); }
    size_t Holds() const { return holds; }

private:
    void Run()
    {
        pollfd waits[2] = {{pipe, POLLIN, 0}, {done, POLLIN, 0}};
        while (poll(waits, 2, -1) < 0)
            if (errno != EINTR)
                return;
        if (waits[0].revents & POLLIN)
        {
            char byte;
            if (read(pipe, &byte, 1) != 1)
                ADD_FAILURE() << "the pipe's reader found no byte";
        }
        close(pipe);
        pipe = -1;
    }

    int pipe;
    int done;
    size_t holds = 0;
    std::thread reader;
};

// A folder's lock, held as another program's save holds it, for as long as this lives or until released.
class HeldFolder
{
public:
    explicit HeldFolder(const std::filesystem::path& folder)
        : descriptor(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        EXPECT_GE(descriptor, 0) << folder;
        EXPECT_EQ(0, flock(descriptor, LOCK_EX)) << folder;
    }
    ~HeldFolder() { Release(); }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    void Release()
    {
        if (descriptor >= 0)
            close(descriptor);
        descriptor = -1;
    }

private:
    int descriptor;
};

} // namespace KorvanTest
