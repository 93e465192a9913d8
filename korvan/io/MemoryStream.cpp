// The in-memory stream.
#include "korvan/io/MemoryStream.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace Korvan
{
namespace IO
{

MemoryStream::MemoryStream() : position(0) {}

MemoryStream::~MemoryStream() {}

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
    return bytes.GetCount();
}

int MemoryStream::GetPosition()
{
    return position;
}

int MemoryStream::Read(void* buffer, int size, int count)
{
    if (size <= 0 || count <= 0)
        return 0;
    int64_t whole = ((int64_t)bytes.GetCount() - position) / size;
    if (whole > count)
        whole = count;
    if (whole <= 0)
        return 0;
    std::memcpy(buffer, bytes.GetData() + position, (size_t)(whole * size));
    position += (int)(whole * size);
    return (int)whole;
}

int MemoryStream::Write(const void* buffer, int size, int count)
{
    if (size <= 0 || count <= 0)
        return 0;
    int64_t n = (int64_t)size * count;
    if (n > INT_MAX - position)
        return 0;
    int end = position + (int)n;
    if (end > bytes.GetCount())
    {
        // Grown geometrically, so that many small writes cost linear time.
        int64_t room = (int64_t)bytes.GetCount() * 2 + 64;
        bytes.Reserve(room > end && room <= INT_MAX ? (int)room : end);
        bytes.SetCount(end);
    }
    std::memcpy(bytes.GetData() + position, buffer, (size_t)n);
    position = end;
    return count;
}

int MemoryStream::Seek(int origin, int distance)
{
    int64_t target = position;
    if (origin == SeekOriginBegin)
        target = distance;
    else if (origin == SeekOriginCurrent)
        target = (int64_t)position + distance;
    else if (origin == SeekOriginEnd)
        target = (int64_t)bytes.GetCount() + distance;
    if (target < 0)
        target = 0;
    if (target > bytes.GetCount())
        target = bytes.GetCount();
    position = (int)target;
    return position;
}

} // namespace IO
} // namespace Korvan
