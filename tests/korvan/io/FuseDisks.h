// The file systems of a user's USB stick, FAT and exFAT, made fresh on an image in the test's folder and
// mounted through FUSE (fusefat, exfat-fuse), since a machine rarely has the kernel's own drivers. They
// store no owner, no mode, no extended attribute and no second name of a file, and know no
// RENAME_NOREPLACE: what a save on them meets. Mounting needs root and /dev/fuse, exFAT a loop device too
// (exfat-fuse as root mounts only a block device); where the machine gives none of these, or the programs
// are missing (tools/setup.sh installs them), Refusal() says why and the test skips.
#pragma once

#include "tests/korvan/io/DiskImages.h"

#include <gtest/gtest.h>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace KorvanTest
{

enum class FuseKind
{
    Fat,
    ExFat
};

inline const char* NameOf(FuseKind kind)
{
    return kind == FuseKind::Fat ? "FAT" : "exFAT";
}
inline void PrintTo(FuseKind kind, std::ostream* out)
{
    *out << NameOf(kind);
}

// A fresh file system of the kind on an image, mounted until it goes.
class FuseDisk : public DiskImage
{
public:
    explicit FuseDisk(FuseKind kind) : DiskImage("korvan-fuse", "mount.log")
    {
        if (folder.empty())
            return;
        const char* const format = kind == FuseKind::Fat ? "mkfs.vfat" : "mkfs.exfat";
        const char* const mounter = kind == FuseKind::Fat ? "fusefat" : "mount.exfat-fuse";
        if (geteuid() != 0)
            refusal = "mounting through FUSE needs root";
        else if (access("/dev/fuse", R_OK | W_OK) != 0)
            refusal = std::string("no /dev/fuse: ") + std::strerror(errno);
        for (const char* program : {format, mounter})
            if (refusal.empty() && FindProgram(program).empty())
                refusal = std::string(program) + " is not installed (tools/setup.sh installs it)";
        if (!refusal.empty())
            return;
        std::filesystem::create_directories(mountPoint);
        std::ofstream(image, std::ios::binary).close();
        std::filesystem::resize_file(image, 16u << 20);
        if (!Run({FindProgram(format), image.string()}))
            return;
        std::string device = image.string();
        if (kind == FuseKind::ExFat && !AttachLoop(device, "exFAT"))
            return;
        struct stat beneath;
        stat(folder.c_str(), &beneath);
        const bool ran = kind == FuseKind::Fat
                             ? Run({FindProgram(mounter), image.string(), mountPoint.string(), "-o", "rw+"})
                             : Run({FindProgram(mounter), device, mountPoint.string()});
        // The program returns once the mount is in place (it mounts before it goes to the background), but
        // fusefat says 0 also where it could not mount at all: only the mount point tells.
        struct stat status;
        struct statfs system;
        mounted = ran && stat(mountPoint.c_str(), &status) == 0 && status.st_dev != beneath.st_dev &&
                  statfs(mountPoint.c_str(), &system) == 0 && system.f_type == FUSE_SUPER_MAGIC;
        LetGoOfLoop();
        if (ran && !mounted)
            refusal = std::string(mounter) + " did not mount: " + Output();
    }

    // A folder beside the disk, not on it, for files that must not be on it.
    const std::filesystem::path& Beside() const { return folder; }

private:
    // What the last program said, on one line.
    std::string Output() const
    {
        std::string text = Log();
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
            text.replace(at, 1, "; ");
        return text;
    }

    // Runs the program with its output in the log and waits for its end, two minutes at most: answers
    // whether it ended well, a failure of the test where it did not.
    bool Run(const std::vector<std::string>& arguments)
    {
        switch (RunToEnd(arguments))
        {
        case Ending::Well:
            return true;
        case Ending::NotRun:
            return false;
        case Ending::TooLate:
            ADD_FAILURE() << arguments[0] << " did not end within two minutes: " << Output();
            return false;
        case Ending::Failed:
            // A mount the machine does not allow is a refusal; a file system that cannot be made, a fault.
            if (arguments[0].find("mkfs") != std::string::npos)
                ADD_FAILURE() << arguments[0] << " failed: " << Output();
            else
                refusal = arguments[0] + " did not mount: " + Output();
            return false;
        }
        return false;
    }
};

} // namespace KorvanTest
