// Writing a made file: the bytes go beside its name first and are moved into place once whole, so that a
// failed run never leaves a cut-off file under the real name.
#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace QuelforTools
{

inline void SaveFile(const std::string& path, const std::string& bytes)
{
    const std::string partial = path + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + partial);
    }
    std::filesystem::rename(partial, path);
}

} // namespace QuelforTools
