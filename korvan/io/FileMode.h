// How a file system opens a file.
#pragma once

namespace Korvan
{
namespace IO
{

enum FileMode
{
    // Open an existing file for reading.
    FileModeRead = 0,
    // Create or truncate for writing.
    FileModeWrite = 1,
    // Open or create for writing at the end.
    FileModeAppend = 2
};

} // namespace IO
} // namespace Korvan
