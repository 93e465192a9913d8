// A readable, writable and seekable stream over a growing byte block in memory, for data that is built
// whole before it goes anywhere.
#pragma once

#include "korvan/io/Stream.h"

namespace Korvan
{
namespace IO
{

class MemoryStream : public Stream
{
public:
    MemoryStream();
    virtual ~MemoryStream();

    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    virtual bool CanRead();
    virtual bool CanWrite();
    virtual bool CanSeek();
    virtual int GetLength();
    virtual int GetPosition();
    // Both count whole elements of the given size; a read beyond the end is shortened.
    virtual int Read(void* buffer, int size, int count);
    virtual int Write(const void* buffer, int size, int count);
    // The position is clamped to the bytes written.
    virtual int Seek(int origin, int distance);

    const char* GetData() const { return data; }

private:
    // A block of capacity bytes, of which the first length are written. It grows with realloc, which
    // extends a block in place or remaps a large one where it can instead of copying it.
    char* data;
    int length;
    int capacity;
    int position;
};

} // namespace IO
} // namespace Korvan
