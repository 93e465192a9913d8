// What a folder holds and what a file holds, for tests that look at what a save left.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace KorvanTest
{

// The names in a folder, in order.
inline std::set<std::string> NamesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The bytes of a file, none where it cannot be read.
inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Whether got holds exactly the expected bytes; where not, both sizes and the first byte where they differ,
// with a few bytes of each from there. gtest would print both whole, tens of kilobytes for a large file.
inline ::testing::AssertionResult SameBytes(const std::string& got, const std::string& expected)
{
    if (got == expected)
        return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at])
        ++at;
    // The bytes from the difference on, quoted, those that are not text as escapes; or the end.
    const auto from = [at](const std::string& bytes)
    {
        if (at == bytes.size())
            return std::string("the end");
        std::string shown = "\"";
        for (size_t i = at; i < std::min(bytes.size(), at + 16); ++i)
        {
            const unsigned char byte = (unsigned char)bytes[i];
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\' ? std::string(1, (char)byte)
                                                                                : std::string(escaped);
        }
        return shown + (bytes.size() > at + 16 ? "\"..." : "\"");
    };
    return ::testing::AssertionFailure() << got.size() << " bytes where " << expected.size()
                                         << " were expected, the first difference at byte " << at << ": "
                                         << from(got) << " where " << from(expected) << " was expected";
}

// What stands at the path, not followed: owner, group, mode, inode, names; a test failure where nothing
// does.
inline struct stat StatusOf(const std::filesystem::path& at)
{
    struct stat status = {};
    EXPECT_EQ(0, lstat(at.c_str(), &status)) << at;
    return status;
}

} // namespace KorvanTest
