// A copy-on-write file system (btrfs) of 200 MiB, made fresh on an image on a loop device and mounted for
// as long as it lives, which a test fills to its last byte and then frees a given part of: a nearly full
// disk as a user's is when a save runs out of room in the middle of a file. btrfs takes room for every
// write anew (a file written in place gets new blocks) and keeps no blocks for root, so a member of a
// project's group meets the same end of the disk as its owner. Mounting needs root, a loop device, btrfs
// in the kernel and mkfs.btrfs (tools/setup.sh installs btrfs-progs); where one is missing, Refusal() says
// which and the test skips.
#pragma once

#include "tests/korvan/io/DiskImages.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace KorvanTest
{

class CopyOnWriteDisk : public DiskImage
{
public:
    static constexpr long long Size = 200LL << 20;
    // Free gives back at most this much, 4 KiB at a time.
    static constexpr int MostFreedKiB = 4096;

    CopyOnWriteDisk() : DiskImage("korvan-cow", "mkfs.log")
    {
        if (folder.empty())
            return;
        const std::string format = FindProgram("mkfs.btrfs");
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
        if (!AttachLoop(device, "btrfs"))
            return;
        if (mount(device.c_str(), mountPoint.c_str(), "btrfs", 0, nullptr) == 0)
            mounted = true;
        else
            refusal = std::string("the btrfs image could not be mounted: ") + std::strerror(errno);
        LetGoOfLoop();
    }
    // The filler's files are closed before the disk is unmounted, which they would hold.
    ~CopyOnWriteDisk()
    {
        if (bulk >= 0)
            close(bulk);
        if (end >= 0)
            close(end);
    }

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

    // Makes the file system on the image, waiting two minutes at most; a failure is the test's.
    bool Format(const std::string& program)
    {
        const Ending ending = RunToEnd({program, "-q", image.string()});
        if (ending == Ending::Well)
            return true;
        if (ending != Ending::NotRun)
            ADD_FAILURE() << program
                          << (ending == Ending::Failed ? " failed: " : " did not end within two minutes: ")
                          << Log();
        return false;
    }

    // The filler's two files, open while the disk is filled, and the bytes of filler-end.
    int bulk = -1, end = -1;
    long long endBytes = 0;
};

} // namespace KorvanTest
