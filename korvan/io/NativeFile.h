// A file of the native folder tree, opened with the C runtime and closed on destruction.
#pragma once

#include "korvan/core/String.h"
#include "korvan/io/FileMode.h"
#include "korvan/io/Stream.h"

#include <cstdio>

namespace Korvan
{
namespace IO
{

class NativeFile : public Stream
{
public:
    // Throws "File not found: " + path when the file cannot be opened or the mode is unknown.
    NativeFile(String path, FileMode mode);
    virtual ~NativeFile();

    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    virtual bool CanRead();
    virtual bool CanWrite();
    virtual bool CanSeek();
    virtual int GetLength();
    virtual int GetPosition();
    // Both count whole elements of the given size.
    virtual int Read(void* buffer, int size, int count);
    virtual int Write(const void* buffer, int size, int count);
    virtual int Seek(int origin, int distance);

private:
    bool readable;
    bool writable;
    FILE* file;
};

} // namespace IO
} // namespace Korvan
