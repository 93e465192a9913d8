// Writing a made file: the bytes go beside its name first and are moved into place once whole, so that a
// failed run never leaves a cut-off file under the real name.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace QuelforTools
{

// Throws, naming the file and the system's reason, when any byte was refused (a full disk, a file-size
// limit), which is often heard of only when the stream hands its buffer over at the close; the file beside
// is removed then and the file at the path stays as it was.
inline void SaveFile(const std::string& path, const std::string& bytes)
{
    const std::string partial = path + ".part";
    errno = 0;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (out)
        {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.close();
        }
        if (!out)
        {
            const int error = errno;
            std::remove(partial.c_str());
            throw std::runtime_error("cannot write " + path +
                                     (error ? std::string(": ") + std::strerror(error) : ""));
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0)
    {
        const int error = errno;
        std::remove(partial.c_str());
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(error));
    }
}

} // namespace QuelforTools
