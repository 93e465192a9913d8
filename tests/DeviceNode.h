// Nodes of the null and the full device made in a test's own folder, for tests that write to a device: a
// fault that replaced what stands at a path by a plain file then replaces the test's node, and fails the
// test, never the machine's /dev/null or /dev/full, which other programs write to.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace KorvanTest
{

// The device that takes every byte, and the one that takes none ("No space left on device").
enum class Device
{
    Null,
    Full
};

// Makes a node of the device at the path and opens it for writing, as the test will. Answers why the test
// cannot have it, to skip with, or nothing: mknod needs root, and a file system mounted without devices
// makes the node but refuses to open it, which the open tells apart from a fault of the code under test.
inline std::string MakeDeviceNode(const std::filesystem::path& at, Device device)
{
    if (mknod(at.c_str(), S_IFCHR | 0666, device == Device::Null ? makedev(1, 3) : makedev(1, 7)) != 0)
        return "a device node cannot be made here (mknod: " + std::string(std::strerror(errno)) + ")";
    const int opened = open(at.c_str(), O_WRONLY | O_CLOEXEC);
    if (opened < 0)
        return "the device node made in the test's folder cannot be opened here (a file system mounted "
               "without devices?): " +
               std::string(std::strerror(errno));
    close(opened);
    return "";
}

} // namespace KorvanTest
