// A copy-on-write file system (btrfs) of 200 MiB, made fresh on an image on a loop device and mounted for
// as long as it lives, which a test fills to its last byte and then frees a given part of: a nearly full
// disk as a user's is when a save runs out of room in the middle of a file. btrfs takes room for every
// write anew (a file written in place gets new blocks) and keeps no blocks for root, so a member of a
// project's group meets the same end of the disk as its owner. Mounting needs root, a loop device, btrfs
// in the kernel and mkfs.btrfs (tools/setup.sh installs btrfs-progs); where one is missing, Refusal() says
// which and the test skips.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/loop.h>
#include <linux/magic.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace KorvanTest
{

// The disk lies in a folder of a name of its own, with its image and mount point, which goes with it: a
// run of the same test at the same time (another work tree) never meets this one's disk.
class CopyOnWriteDisk
{
public:
    static constexpr long long Size = 200LL << 20;
    // Free gives back at most this much, 4 KiB at a time.
    static constexpr int MostFreedKiB = 4096;

    CopyOnWriteDisk()
    {
        std::string name = (std::filesystem::temp_directory_path() / "korvan-cow-XXXXXX").string();
        if (mkdtemp(&name[0]) == nullptr)
        {
            ADD_FAILURE() << "Could not make a folder for the disk: " << std::strerror(errno);
            return;
        }
        folder = name;
        image = folder / "disk.img";
        mountPoint = folder / "disk";
        log = folder / "mkfs.log";
        const std::string format = Find("mkfs.btrfs");
        if (geteuid() != 0)
            refusal = "mounting a disk image needs root";
        else if (!KernelHasBtrfs())
            refusal = "the kernel has no btrfs (not in /proc/filesystems)";
        else if (format.empty())
            refusal = "mkfs.btrfs is not installed (tools/setup.sh installs btrfs-progs)";
        if (!refusal.empty())
            return;
        std::filesystem::create_directories(mountPoint);
        std::ofstream(image, std::ios::binary).close();
        std::filesystem::resize_file(image, (std::uintmax_t)Size);
        if (!Format(format))
            return;
        std::string device;
        if (!AttachLoop(device))
            return;
        if (mount(device.c_str(), mountPoint.c_str(), "btrfs", 0, nullptr) == 0)
            mounted = true;
        else
            refusal = std::string("the btrfs image could not be mounted: ") + std::strerror(errno);
        // The mounted file system holds the loop device from now on, and frees it when it goes; unmounted,
        // the device goes with this descriptor.
        close(loop);
        loop = -1;
    }
    ~CopyOnWriteDisk()
    {
        if (bulk >= 0)
            close(bulk);
        if (end >= 0)
            close(end);
        if (mounted && umount2(mountPoint.c_str(), 0) != 0)
        {
            ADD_FAILURE() << "Could not unmount " << mountPoint << ": " << std::strerror(errno);
            umount2(mountPoint.c_str(), MNT_DETACH);
        }
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
    CopyOnWriteDisk(const CopyOnWriteDisk&) = delete;
    CopyOnWriteDisk& operator=(const CopyOnWriteDisk&) = delete;

    // Empty once mounted; else why it could not be (a failure to make it is reported as a test failure).
    const std::string& Refusal() const { return refusal; }
    bool Mounted() const { return mounted; }
    const std::filesystem::path& Path() const { return mountPoint; }

    // Fills the disk to its last byte of data with two files of root's at its top, filler and filler-end:
    // a write of a block more fails with ENOSPC, while files can still be made (their names take the room
    // kept for the file system's own records). The filler is written 1 MiB at a time, each made durable so
    // that it is a piece of the disk of its own, until the disk refuses more; its last 4 MiB are then given
    // back and written again as filler-end 4 KiB at a time past the cache (O_DIRECT), so that Free gives
    // back exactly what it is asked. btrfs takes room for cached bytes only as it reserves it, so each step
    // ends with the file system's sync, and the end is written again until a round takes nothing. False,
    // with a test failure, where it could not be filled.
    bool Fill()
    {
        if (!mounted)
        {
            ADD_FAILURE() << "the disk is not mounted: " << refusal;
            return false;
        }
        const int block = 1 << 20, piece = 4096;
        bulk = open((mountPoint / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (bulk < 0)
            return Failed("filler could not be made");
        std::vector<char> bytes(block);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = (char)(i * 2654435761u >> 24);
        long long written = 0;
        for (;;)
        {
            const ssize_t done = write(bulk, bytes.data(), bytes.size());
            if (done < 0 && errno == EINTR)
                continue;
            if (done < 0 && errno != ENOSPC)
                return Failed("filler could not be written");
            if (done > 0)
                written += done;
            if (done < (ssize_t)bytes.size())
                break;
            if (fdatasync(bulk) != 0)
                return Failed("filler could not be made durable");
        }
        const long long kept = written / block * block - (long long)MostFreedKiB * 1024;
        if (kept < 0)
            return Failed("the disk took less than the filler's end");
        if (ftruncate(bulk, kept) != 0 || fsync(bulk) != 0 || syncfs(bulk) != 0)
            return Failed("filler could not be cut");

        end = open((mountPoint / "filler-end").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_DIRECT,
                   0600);
        if (end < 0)
            return Failed("filler-end could not be made");
        void* aligned = nullptr;
        if (posix_memalign(&aligned, piece, piece) != 0)
            return Failed("no memory for filler-end");
        std::memcpy(aligned, bytes.data(), piece);
        long long taken = 1;
        for (int round = 0; round < 16 && taken > 0; ++round)
        {
            taken = 0;
            for (;;)
            {
                const ssize_t done = write(end, aligned, piece);
                if (done < 0 && errno == EINTR)
                    continue;
                if (done < 0 && errno != ENOSPC)
                {
                    std::free(aligned);
                    return Failed("filler-end could not be written");
                }
                if (done > 0)
                    taken += done;
                if (done < piece)
                    break;
            }
            if (fsync(end) != 0 || syncfs(end) != 0)
            {
                std::free(aligned);
                return Failed("filler-end could not be made durable");
            }
            endBytes += taken;
        }
        std::free(aligned);
        if (taken > 0)
            return Failed("the disk kept taking bytes");
        return true;
    }

    // Gives back kib KiB of the filled disk (rounded up to 4 KiB; at most MostFreedKiB) by cutting
    // filler-end, and syncs the file system, after which btrfs lets writes take them. False, with a test
    // failure, where it could not.
    bool Free(int kib)
    {
        const long long bytes = ((long long)kib + 3) / 4 * 4 * 1024;
        if (end < 0 || bytes > endBytes)
        {
            ADD_FAILURE() << "Could not free " << kib << " KiB: the filled disk's end holds "
                          << endBytes / 1024 << " KiB";
            return false;
        }
        endBytes -= bytes;
        if (ftruncate(end, endBytes) != 0 || fsync(end) != 0 || syncfs(end) != 0)
            return Failed("filler-end could not be cut");
        return true;
    }

private:
    bool Failed(const char* what) const
    {
        ADD_FAILURE() << "Could not fill the disk: " << what << ": " << std::strerror(errno);
        return false;
    }

    static bool KernelHasBtrfs()
    {
        std::ifstream in("/proc/filesystems");
        std::string line;
        while (std::getline(in, line))
            if (line.size() >= 6 && line.compare(line.size() - 6, 6, "\tbtrfs") == 0)
                return true;
        return false;
    }

    // The program's path in PATH or the system's folders, which a user's PATH may lack.
    static std::string Find(const std::string& program)
    {
        const char* path = std::getenv("PATH");
        const std::string folders = std::string(path ? path : "") + ":/usr/sbin:/sbin:/usr/bin:/bin";
        size_t start = 0;
        while (start <= folders.size())
        {
            size_t stop = folders.find(':', start);
            if (stop == std::string::npos)
                stop = folders.size();
            const std::string candidate = folders.substr(start, stop - start) + "/" + program;
            if (stop > start && access(candidate.c_str(), X_OK) == 0)
                return candidate;
            start = stop + 1;
        }
        return "";
    }

    // Makes the file system on the image, waiting two minutes at most; a failure is the test's.
    bool Format(const std::string& program)
    {
        std::vector<std::string> arguments = {program, "-q", image.string()};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(&argument[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t child = -1;
        const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
        {
            ADD_FAILURE() << "Could not run " << program << ": " << std::strerror(error);
            return false;
        }
        const int ended = (int)syscall(SYS_pidfd_open, child, 0);
        struct pollfd wait = {ended, POLLIN, 0};
        int ready = -1;
        while (ended >= 0 && (ready = poll(&wait, 1, 120000)) < 0 && errno == EINTR)
        {
        }
        if (ended >= 0)
            close(ended);
        if (ready != 1)
            kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (ready == 1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return true;
        std::ifstream in(log);
        ADD_FAILURE() << program << (ready == 1 ? " failed: " : " did not end within two minutes: ")
                      << std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return false;
    }

    // Attaches the image to a free loop device, which goes by itself once nothing holds it: answers its
    // name in device.
    bool AttachLoop(std::string& device)
    {
        const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        int reason = errno;
        const int backing = open(image.c_str(), O_RDWR | O_CLOEXEC);
        if (backing < 0)
            reason = errno;
        // Another program may take the free device first: then the next one.
        for (int attempt = 0; control >= 0 && backing >= 0 && attempt < 16 && loop < 0; ++attempt)
        {
            const int number = ioctl(control, LOOP_CTL_GET_FREE);
            reason = errno;
            if (number < 0)
                break;
            device = "/dev/loop" + std::to_string(number);
            loop = open(device.c_str(), O_RDWR | O_CLOEXEC);
            reason = errno;
            if (loop >= 0 && ioctl(loop, LOOP_SET_FD, backing) != 0)
            {
                reason = errno;
                close(loop);
                loop = -1;
            }
        }
        if (loop >= 0)
        {
            struct loop_info64 info = {};
            info.lo_flags = LO_FLAGS_AUTOCLEAR;
            if (ioctl(loop, LOOP_SET_STATUS64, &info) != 0)
            {
                reason = errno;
                ioctl(loop, LOOP_CLR_FD, 0);
                close(loop);
                loop = -1;
            }
        }
        if (loop < 0)
            refusal = std::string("no loop device for the btrfs image: ") + std::strerror(reason);
        if (control >= 0)
            close(control);
        if (backing >= 0)
            close(backing);
        return loop >= 0;
    }

    std::filesystem::path folder, image, mountPoint, log;
    std::string refusal;
    bool mounted = false;
    int loop = -1;
    // The filler's two files, open while the disk is filled, and the bytes of filler-end.
    int bulk = -1, end = -1;
    long long endBytes = 0;
};

} // namespace KorvanTest
