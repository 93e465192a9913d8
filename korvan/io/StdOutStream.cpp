// Standard output through the C runtime.
#include "korvan/io/StdOutStream.h"

#include <climits>
#include <cstdint>
#include <cstdio>

namespace Korvan
{
namespace IO
{

StdOutStream* StdOutStream::Create()
{
    return new StdOutStream();
}

StdOutStream::~StdOutStream() {}

bool StdOutStream::CanWrite()
{
    return true;
}

int StdOutStream::Write(const void* buffer, int size, int count)
{
    int64_t n = (int64_t)size * count;
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
    if (n > INT_MAX)
        n = INT_MAX;
    int64_t i = 0;
    // A closed or failing output is reported through a short count, never as bytes written.
    while (i < n && putchar(bytes[i]) != EOF)
        i++;
    return (int)i;
}

} // namespace IO
} // namespace Korvan
