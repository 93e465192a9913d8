// Streams and scratch folders that the stream and file-system tests build their cases on.
#pragma once

#include "korvan/core/Exception.h"
#include "korvan/io/Stream.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace KorvanTest
{

// An unseekable byte source that hands out at most `piece` bytes per read, like a pipe.
class PipeStream : public Korvan::IO::Stream
{
public:
    explicit PipeStream(std::string bytes, int piece = 1 << 30) : bytes(std::move(bytes)), piece(piece) {}
    bool CanRead() override { return true; }
    int Read(void* buffer, int size, int count) override
    {
        long long wanted = (long long)size * count;
        long long n = std::min<long long>({wanted, (long long)(bytes.size() - offset), (long long)piece});
        std::memcpy(buffer, bytes.data() + offset, (size_t)n);
        offset += (size_t)n;
        largestRequest = std::max(largestRequest, wanted);
        return (int)n;
    }

    std::string bytes;
    size_t offset = 0;
    int piece;
    long long largestRequest = 0;
};

// A sink that accepts only the first `room` bytes, like a full disk.
class ShortSink : public Korvan::IO::Stream
{
public:
    explicit ShortSink(int room) : room(room) {}
    bool CanWrite() override { return true; }
    int Write(const void* buffer, int size, int count) override
    {
        int n = std::min(size * count, room - (int)written.size());
        written.append(static_cast<const char*>(buffer), (size_t)n);
        return n;
    }

    int room;
    std::string written;
};

// A fresh, empty folder of its own for each test, named after the test and made by mkdtemp, so that two
// runs of a test at once (two builds' tests on one machine) never share one; removed afterwards. Others
// may pass through and read it (0755), as users that tests take on do.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("korvan-") + info->test_suite_name() + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        // Room for the random part in a name of at most 255 bytes.
        name = name.substr(0, 200) + "-XXXXXX";
        std::string made = (std::filesystem::temp_directory_path() / name).string();
        if (!mkdtemp(&made[0]))
            throw std::runtime_error("no scratch folder " + made + ": " + std::strerror(errno));
        path = made;
        std::filesystem::permissions(path, std::filesystem::perms(0755));
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path, ignored);
    }

    // The folder with a trailing '/', ready to be a root.
    std::string Root() const { return path.string() + "/"; }

    void Write(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::create_directories((path / relative).parent_path());
        std::ofstream(path / relative, std::ios::binary) << bytes;
    }

    std::string Read(const std::string& relative) const
    {
        std::ifstream in(path / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path path;
};

} // namespace KorvanTest
