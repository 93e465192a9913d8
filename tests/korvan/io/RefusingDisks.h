// Places that refuse what is written to them, as a user's disk can: a file-size limit, a small file system
// that is full, and the device that takes nothing (/dev/full).
#pragma once

#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace KorvanTest
{

// While it lives, files of this process may not grow beyond the given bytes; a write beyond fails with
// "File too large" instead of the signal that would end the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit saved;
    void (*signal)(int);
};

// A 64 KiB file system mounted on an empty folder and filled to the last byte by a file of its own, once
// the files a test puts there first are written; unmounted when it goes. Mounting needs the right to,
// which a machine may not give: Mounted() tells.
class FullFileSystem
{
public:
    explicit FullFileSystem(const std::filesystem::path& folder) : folder(folder)
    {
        std::filesystem::create_directories(folder);
        mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~FullFileSystem()
    {
        if (mounted)
            umount2(folder.c_str(), MNT_DETACH);
    }
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    bool Mounted() const { return mounted; }
    // Takes every byte that is left.
    void Fill() const
    {
        std::ofstream filler(folder / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), (std::streamsize)block.size()) && filler.flush())
        {
        }
    }

private:
    std::filesystem::path folder;
    bool mounted;
};

} // namespace KorvanTest
