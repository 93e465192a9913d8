// A file of the native folder tree, opened with the C runtime; closed by Close, which reports what the
// system refused, or without a word on destruction.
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
    // A writable file throws "Could not write " + path + ": " and the system's reason when it refused bytes
    // written so far (a full disk, a file-size limit, a device that takes nothing).
    virtual void Flush();
    virtual void Close();

private:
    // The open file; throws "File is closed: " + path after Close.
    FILE* Handle();
    // Hands the C runtime's buffer to the system, keeping the first error it answers.
    void FlushBuffer(FILE* handle);
    [[noreturn]] void WriteFailed(int error);

    bool readable;
    bool writable;
    FILE* file;
    String path;
    // The system's error of the first write it refused, 0 while none was.
    int writeError;
};

} // namespace IO
} // namespace Korvan
