// Builds zip archives for the tests with minizip's writer: stored and deflated entries, in a scratch folder.
#pragma once

#include <zip.h>

#include <cerrno>
#include <cstdint>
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

struct ZipEntry
{
    std::string name;
    std::string content;
    bool deflate;
};

// A folder of its own for one test, made by mkdtemp so that no other run shares it, removed with it.
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& tag)
    {
        std::string made = (std::filesystem::temp_directory_path() / ("korvan_" + tag + "_XXXXXX")).string();
        if (!mkdtemp(&made[0]))
            throw std::runtime_error("no scratch folder " + made + ": " + std::strerror(errno));
        path = made;
        std::filesystem::permissions(path, std::filesystem::perms(0755));
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }
    std::string Root() const { return path.string() + "/"; }

    std::filesystem::path path;
};

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the archive to the path and returns its bytes.
inline std::string WriteZip(const std::string& path, const std::vector<ZipEntry>& entries)
{
    zipFile archive = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!archive)
        throw std::runtime_error("cannot create " + path);
    for (const ZipEntry& entry : entries)
    {
        zip_fileinfo info = {};
        if (zipOpenNewFileInZip(archive, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                entry.deflate ? Z_DEFLATED : 0,
                                entry.deflate ? Z_BEST_COMPRESSION : 0) != ZIP_OK)
            throw std::runtime_error("cannot add " + entry.name);
        if (!entry.content.empty() &&
            zipWriteInFileInZip(archive, entry.content.data(), static_cast<unsigned>(entry.content.size())) !=
                ZIP_OK)
            throw std::runtime_error("cannot write " + entry.name);
        zipCloseFileInZip(archive);
    }
    zipClose(archive, nullptr);
    return ReadFile(path);
}

// Text that deflates well but not trivially: numbered lines of words.
inline std::string SampleText(int lines, int seed)
{
    static const char* const words[] = {"korvan", "probe", "scene", "texture",
                                        "music",  "sync",  "glow",  "slime"};
    std::string text;
    uint32_t state = static_cast<uint32_t>(seed) * 2654435761u + 1;
    for (int i = 0; i < lines; ++i)
    {
        text += std::to_string(i) + ":";
        for (int w = 0; w < 8; ++w)
        {
            state = state * 1664525u + 1013904223u;
            text += " ";
            text += words[(state >> 24) % 8];
        }
        text += "\n";
    }
    return text;
}

// Bytes that do not compress: what a PNG or an Ogg file looks like to deflate.
inline std::string NoiseBytes(size_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    uint32_t state = seed * 2246822519u + 7;
    for (size_t i = 0; i < size; ++i)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = static_cast<char>(state & 0xff);
    }
    return bytes;
}

// Where the data of the first entry starts and how long it is, read from its local header.
inline void FirstEntryData(const std::string& archive, size_t& offset, size_t& size)
{
    auto u16 = [&](size_t at)
    { return size_t(uint8_t(archive[at])) | size_t(uint8_t(archive[at + 1])) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    size = u32(18);
    offset = 30 + u16(26) + u16(28);
}

} // namespace KorvanTest
