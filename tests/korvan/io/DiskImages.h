// What the save's test disks (FuseDisks.h, CopyOnWriteDisk.h) share: a disk made fresh on an image in a
// folder of a name of its own, with its mount point, both gone with the disk; the programs that make and
// mount it, found where the system keeps them and waited for; and a loop device for an image that only a
// block device will do for. Each disk says itself why it could not be mounted.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/loop.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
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
#include <system_error>
#include <vector>

extern char** environ;

namespace KorvanTest
{

// The program's path in PATH or the system's folders, which a user's PATH may lack; empty where it is in
// neither.
inline std::string FindProgram(const std::string& program)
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

// The image, disk.img, and the mount point, disk, lie in a folder of a name of its own (prefix-XXXXXX in
// the temporary folder), which goes with the disk: a run of the same test at the same time (another work
// tree) never meets this one's disk. A disk that goes unmounts first, after whatever the disk of a kind
// closes in its own destructor.
class DiskImage
{
public:
    DiskImage(const DiskImage&) = delete;
    DiskImage& operator=(const DiskImage&) = delete;

    // Empty once mounted; else why it could not be (a failure to make it is reported as a test failure).
    const std::string& Refusal() const { return refusal; }
    bool Mounted() const { return mounted; }
    const std::filesystem::path& Path() const { return mountPoint; }

protected:
    // The folder stays empty, with a test failure, where it could not be made.
    DiskImage(const char* prefix, const char* logName)
    {
        std::string name =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(&name[0]) == nullptr)
        {
            ADD_FAILURE() << "Could not make a folder for the disk: " << std::strerror(errno);
            return;
        }
        folder = name;
        image = folder / "disk.img";
        mountPoint = folder / "disk";
        log = folder / logName;
    }
    ~DiskImage()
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

    enum class Ending
    {
        NotRun,
        TooLate,
        Failed,
        Well
    };

    // Runs the program (the first argument, a path) with its output in the log and waits for its end, two
    // minutes at most, after which it is killed; one that could not be run at all is a test failure. What
    // the rest of an ending means, and how it is told, is the disk's.
    Ending RunToEnd(const std::vector<std::string>& arguments) const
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
            return Ending::NotRun;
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
            return Ending::TooLate;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Ending::Well : Ending::Failed;
    }

    // All the last program wrote.
    std::string Log() const
    {
        std::ifstream in(log);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Attaches the image to a free loop device, held in loop, which goes by itself once nothing holds it:
    // answers its name in device. Where there is none, the refusal says so of the image of the kind.
    bool AttachLoop(std::string& device, const char* kind)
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
            refusal = std::string("no loop device for the ") + kind + " image: " + std::strerror(reason);
        if (control >= 0)
            close(control);
        if (backing >= 0)
            close(backing);
        return loop >= 0;
    }

    // Once mounting has been tried: a mounted file system holds the loop device from now on, and frees it
    // when it goes; unmounted, the device goes with this descriptor.
    void LetGoOfLoop()
    {
        if (loop >= 0)
            close(loop);
        loop = -1;
    }

    std::filesystem::path folder, image, mountPoint, log;
    std::string refusal;
    bool mounted = false;

private:
    int loop = -1;
};

} // namespace KorvanTest
