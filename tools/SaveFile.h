// Writing made files through the engine's one save (korvan/io/SaveNativeFiles.h): a failed run never
// leaves a cut-off file under the real name, nor anything beside it, and what stands at and beside the name
// (a link, a pipe, a device, a file's permissions, another program's file) keeps what it is.
#pragma once

#include "korvan/core/Exception.h"
#include "korvan/io/FileContents.h"
#include "korvan/io/SaveNativeFiles.h"

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

namespace QuelforTools
{

// One made file: its native path and its bytes.
struct MadeFile
{
    std::string path;
    std::string bytes;
};

// Saves the files together: every one is new, or, when any is refused, every one stays as it was. Throws
// std::runtime_error with the engine's message, "Could not save " + path + ": " and the system's reason.
inline void SaveFiles(const std::vector<MadeFile>& files)
{
    std::vector<Korvan::IO::FileContents> contents;
    for (const MadeFile& file : files)
    {
        // The engine's save counts bytes in an int.
        if (file.bytes.size() > static_cast<size_t>(INT_MAX))
            throw std::runtime_error("Could not save " + file.path + ": File too large");
        contents.push_back({Korvan::String(file.path.c_str(), static_cast<int>(file.path.size())),
                            file.bytes.data(), static_cast<int>(file.bytes.size())});
    }
    try
    {
        Korvan::IO::SaveNativeFiles(contents.data(), static_cast<int>(contents.size()));
    }
    catch (const Korvan::Exception& e)
    {
        throw std::runtime_error(e.GetMessage().GetCString());
    }
}

inline void SaveFile(const std::string& path, const std::string& bytes)
{
    SaveFiles({{path, bytes}});
}

} // namespace QuelforTools
