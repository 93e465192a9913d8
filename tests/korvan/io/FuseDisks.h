// The file systems of a user's USB stick, FAT and exFAT, made fresh on an image in the test's folder and
// mounted through FUSE (fusefat, exfat-fuse), since a machine rarely has the kernel's own drivers. They
// store no owner, no mode, no extended attribute and no second name of a file, and know no
// RENAME_NOREPLACE: what a save on them meets. Mounting needs root and /dev/fuse, exFAT a loop device too
// (exfat-fuse as root mounts only a block device); where the machine gives none of these, or the programs
// are missing (tools/setup.sh installs them), Refusal() says why and the test skips.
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
#include <ostream>
#include <string>
#include <vector>

extern char** environ;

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

// A fresh file system of the kind on an image, mounted until it goes. Image and mount point lie in a folder
// of a name of its own, which goes with them: a run of the same test at the same time (another work tree)
// never meets this one's mount.
class FuseDisk
{
public:
    explicit FuseDisk(FuseKind kind)
    {
        std::string name = (std::filesystem::temp_directory_path() / "korvan-fuse-XXXXXX").string();
        if (mkdtemp(&name[0]) == nullptr)
        {
            ADD_FAILURE() << "Could not make a folder for the disk: " << std::strerror(errno);
            return;
        }
        folder = name;
        image = folder / "disk.img";
        mountPoint = folder / "disk";
        log = folder / "mount.log";
        const char* const format = kind == FuseKind::Fat ? "mkfs.vfat" : "mkfs.exfat";
        const char* const mounter = kind == FuseKind::Fat ? "fusefat" : "mount.exfat-fuse";
        if (geteuid() != 0)
            refusal = "mounting through FUSE needs root";
        else if (access("/dev/fuse", R_OK | W_OK) != 0)
            refusal = std::string("no /dev/fuse: ") + std::strerror(errno);
        for (const char* program : {format, mounter})
            if (refusal.empty() && Find(program).empty())
                refusal = std::string(program) + " is not installed (tools/setup.sh installs it)";
        if (!refusal.empty())
            return;
        std::filesystem::create_directories(mountPoint);
        std::ofstream(image, std::ios::binary).close();
        std::filesystem::resize_file(image, 16u << 20);
        if (!Run({Find(format), image.string()}))
            return;
        std::string device = image.string();
        if (kind == FuseKind::ExFat && !AttachLoop(device))
            return;
        struct stat beneath;
        stat(folder.c_str(), &beneath);
        const bool ran = kind == FuseKind::Fat
                             ? Run({Find(mounter), image.string(), mountPoint.string(), "-o", "rw+"})
                             : Run({Find(mounter), device, mountPoint.string()});
        // The program returns once the mount is in place (it mounts before it goes to the background), but
        // fusefat says 0 also where it could not mount at all: only the mount point tells.
        struct stat status;
        struct statfs system;
        mounted = ran && stat(mountPoint.c_str(), &status) == 0 && status.st_dev != beneath.st_dev &&
                  statfs(mountPoint.c_str(), &system) == 0 && system.f_type == FUSE_SUPER_MAGIC;
        // The mounted file system holds the loop device from now on, and frees it when it goes.
        if (loop >= 0)
            close(loop);
        if (ran && !mounted)
            refusal = std::string(mounter) + " did not mount: " + Output();
    }
    ~FuseDisk()
    {
        if (mounted && umount2(mountPoint.c_str(), 0) != 0)
        {
            ADD_FAILURE() << "Could not unmount " << mountPoint << ": " << std::strerror(errno);
            umount2(mountPoint.c_str(), MNT_DETACH);
        }
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
    FuseDisk(const FuseDisk&) = delete;
    FuseDisk& operator=(const FuseDisk&) = delete;

    // Empty once mounted; else why it could not be (a failure to make it is reported as a test failure).
    const std::string& Refusal() const { return refusal; }
    bool Mounted() const { return mounted; }
    const std::filesystem::path& Path() const { return mountPoint; }
    // A folder beside the disk, not on it, for files that must not be on it.
    const std::filesystem::path& Beside() const { return folder; }

private:
    // The program's path in PATH or the system's folders, which a user's PATH may lack.
    static std::string Find(const std::string& program)
    {
        const char* path = std::getenv("PATH");
        std::string folders = std::string(path ? path : "") + ":/usr/sbin:/sbin:/usr/bin:/bin";
        size_t start = 0;
        while (start <= folders.size())
        {
            size_t end = folders.find(':', start);
            if (end == std::string::npos)
                end = folders.size();
            const std::string candidate = folders.substr(start, end - start) + "/" + program;
            if (end > start && access(candidate.c_str(), X_OK) == 0)
                return candidate;
            start = end + 1;
        }
        return "";
    }

    // What the last program said, on one line.
    std::string Output() const
    {
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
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
            ADD_FAILURE() << "Could not run " << arguments[0] << ": " << std::strerror(error);
            return false;
        }
        const int ended = (int)syscall(SYS_pidfd_open, child, 0);
        struct pollfd wait = {ended, POLLIN, 0};
        int ready = -1;
        while (ended >= 0 && (ready = poll(&wait, 1, 120000)) < 0 && errno == EINTR)
        {
        }
        const bool inTime = ready == 1;
        if (ended >= 0)
            close(ended);
        if (!inTime)
            kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (!inTime)
        {
            ADD_FAILURE() << arguments[0] << " did not end within two minutes: " << Output();
            return false;
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            // A mount the machine does not allow is a refusal; a file system that cannot be made, a fault.
            if (arguments[0].find("mkfs") != std::string::npos)
                ADD_FAILURE() << arguments[0] << " failed: " << Output();
            else
                refusal = arguments[0] + " did not mount: " + Output();
            return false;
        }
        return true;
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
            refusal = std::string("no loop device for the exFAT image: ") + std::strerror(reason);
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
};

} // namespace KorvanTest
