// The description of one directory entry. Not reference counted: whoever receives one deletes it.
#pragma once

#include "korvan/core/String.h"

#include <cstdint>

namespace Korvan
{
namespace IO
{

class FileInfo
{
public:
    virtual ~FileInfo();

    virtual bool IsReadOnly() = 0;
    virtual bool IsDirectory() = 0;
    virtual String GetPath() = 0;
    // The text after the last '/' that is not the path's last character; the whole path without one.
    virtual String GetName();
    // The text after the last '.' of the last path piece, dot included; empty without one.
    virtual String GetExtension();
    // The text up to and including the '/' that GetName stops at; empty without one.
    virtual String GetDirectory();
    // Times in 100-nanosecond units since 1 January 1601.
    virtual uint64_t GetCreationTime() = 0;
    virtual uint64_t GetLastAccessTime() = 0;
    virtual uint64_t GetLastWriteTime() = 0;
};

} // namespace IO
} // namespace Korvan
