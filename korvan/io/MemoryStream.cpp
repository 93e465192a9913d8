// The in-memory stream.
#include "korvan/io/MemoryStream.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Korvan
{
namespace IO
{

// Keeps one position for both reading and writing in a single block that grows on demand. Each
// method leaves 0 <= position <= length <= capacity, which Read and Write rely on when they work
// out what they may copy. A write past the length extends it, and the destructor frees the block.
MemoryStream::MemoryStream() : data(nullptr), length(0), capacity(0), position(0) {}

MemoryStream::~MemoryStream()
{
    std::free(data);
}

bool MemoryStream::CanRead()
{
    return true;
}

bool MemoryStream::CanWrite()
{
    return true;
}

bool MemoryStream::CanSeek()
{
    return true;
}

int MemoryStream::GetLength()
{
    return length;
}

int MemoryStream::GetPosition()
{
    return position;
}

int MemoryStream::Read(void* buffer, int size, int count)
{
    if (size <= 0 || count <= 0)
        return 0;
    // Rounds down to whole elements: with 7 bytes left and a size of 4, one element is copied and
    // 3 bytes stay unread.
    int64_t whole = ((int64_t)length - position) / size;
    if (whole > count)
        whole = count;
    if (whole <= 0)
        return 0;
    std::memcpy(buffer, data + position, (size_t)(whole * size));
    position += (int)(whole * size);
    return (int)whole;
}

int MemoryStream::Write(const void* buffer, int size, int count)
{
    if (size <= 0 || count <= 0)
        return 0;
    int64_t n = (int64_t)size * count;
    // Refuses the whole write when its end would pass INT_MAX; comparing with the difference keeps
    // the sum from overflowing.
    if (n > INT_MAX - position)
        return 0;
    int end = position + (int)n;
    if (end > capacity)
    {
        // Grown geometrically from what is reserved, so that many small writes cost linear time.
        int64_t room = (int64_t)capacity * 2 + 64;
        int reserve = room > end && room <= INT_MAX ? (int)room : end;
        char* grown = static_cast<char*>(std::realloc(data, (size_t)reserve));
        // Out of memory: the write fails and the stream keeps what it holds.
        if (!grown)
            return 0;
        // The block may have moved, so a pointer taken from GetData earlier is stale.
        data = grown;
        capacity = reserve;
    }
    if (end > length)
        length = end;
    std::memcpy(data + position, buffer, (size_t)n);
    position = end;
    return count;
}

int MemoryStream::Seek(int origin, int distance)
{
    // An unknown origin leaves the position where it is.
    int64_t target = position;
    if (origin == SeekOriginBegin)
        target = distance;
    else if (origin == SeekOriginCurrent)
        target = (int64_t)position + distance;
    else if (origin == SeekOriginEnd)
        target = (int64_t)length + distance;
    if (target < 0)
        target = 0;
    if (target > length)
        target = length;
    position = (int)target;
    return position;
}

} // namespace IO
} // namespace Korvan
