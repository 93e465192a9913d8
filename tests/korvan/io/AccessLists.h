// Access control lists as the system stores them in a file's or folder's attributes
// (system.posix_acl_access, system.posix_acl_default), for tests that give them without the acl tools
// and read back what a file was left with.
#pragma once

#include <sys/types.h>
#include <sys/xattr.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace KorvanTest
{

// The tags of an entry.
enum : uint32_t
{
    AclOwner = 0x01,
    AclUser = 0x02,
    AclOwnGroup = 0x04,
    AclGroup = 0x08,
    AclMask = 0x10,
    AclOthers = 0x20,
    // The id of an entry that names no one.
    AclNobody = 0xFFFFFFFFu
};

// A version, then the entries of a tag, permissions and an id, given in the order of their tags.
inline std::string AccessListBytes(std::initializer_list<std::array<uint32_t, 3>> entries)
{
    std::string bytes;
    auto put = [&](uint32_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes.push_back((char)((value >> (8 * i)) & 0xFF));
    };
    put(2, 4);
    for (const auto& entry : entries)
    {
        put(entry[0], 2);
        put(entry[1], 2);
        put(entry[2], 4);
    }
    return bytes;
}

// The attribute's value, or "none".
inline std::string Attribute(const std::filesystem::path& at, const char* name)
{
    char value[512];
    const ssize_t length = getxattr(at.c_str(), name, value, sizeof value);
    return length < 0 ? "none" : std::string(value, (size_t)length);
}

} // namespace KorvanTest
