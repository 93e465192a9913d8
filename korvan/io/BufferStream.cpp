// The in-memory stream over a Buffer.
#include "korvan/io/BufferStream.h"

#include <cstdint>
#include <cstring>

namespace Korvan
{
namespace Utils
{

// Reads and seeks within a shared buffer, copying bytes out from a current position. Both
// operations keep that position between 0 and the buffer's size, so the next read starts from a
// valid offset.
BufferStream::BufferStream(Buffer* buffer) : buffer(buffer), position(0)
{
    buffer->AddRef();
}

BufferStream::~BufferStream()
{
    buffer->Release();
}

bool BufferStream::CanRead()
{
    return true;
}
bool BufferStream::CanSeek()
{
    return true;
}
int BufferStream::GetLength()
{
    return buffer->GetSize();
}
int BufferStream::GetPosition()
{
    return position;
}

int BufferStream::Read(void* target, int size, int count)
{
    // Computed wide so that no request can overflow into a bogus count.
    int64_t n = (int64_t)size * count;
    // With 10 bytes in the buffer and the position at 8, a request for 4 bytes copies 2.
    int64_t left = (int64_t)buffer->GetSize() - position;
    if (n > left)
        n = left;
    // A negative size or count reads nothing and leaves the position alone.
    if (n < 0)
        n = 0;
    if (n > 0)
        std::memcpy(target, buffer->GetData() + position, (size_t)n);
    position += (int)n;
    return (int)n;
}

int BufferStream::Seek(int origin, int distance)
{
    // An unknown origin keeps this value, so the position does not move.
    int64_t target = position;
    if (origin == IO::SeekOriginBegin)
        target = distance;
    else if (origin == IO::SeekOriginCurrent)
        target = (int64_t)position + distance;
    else if (origin == IO::SeekOriginEnd)
        target = (int64_t)buffer->GetSize() + distance;
    if (target < 0)
        target = 0;
    if (target > buffer->GetSize())
        target = buffer->GetSize();
    position = (int)target;
    return position;
}

} // namespace Utils
} // namespace Korvan
