// A read-only, seekable stream over a byte buffer in memory (the entries of the data archive).
#pragma once

#include "korvan/core/Buffer.h"
#include "korvan/io/Stream.h"

namespace Korvan
{
namespace Utils
{

class BufferStream : public IO::Stream
{
public:
    // Holds a reference to the buffer for as long as the stream exists.
    explicit BufferStream(Buffer* buffer);
    virtual ~BufferStream();

    BufferStream(const BufferStream&) = delete;
    BufferStream& operator=(const BufferStream&) = delete;

    virtual bool CanRead();
    virtual bool CanSeek();
    virtual int GetLength();
    virtual int GetPosition();
    // Never throws: a request beyond the end is shortened; the result is a byte count.
    virtual int Read(void* buffer, int size, int count);
    // Never throws: the position is clamped to the buffer.
    virtual int Seek(int origin, int distance);

private:
    Buffer* buffer;
    int position;
};

} // namespace Utils
} // namespace Korvan
