// Standard input through the C runtime.
#include "korvan/io/StdInStream.h"

#include <climits>
#include <cstdint>
#include <cstdio>

namespace Korvan
{
namespace IO
{

StdInStream* StdInStream::Create()
{
    return new StdInStream();
}

StdInStream::~StdInStream() {}

bool StdInStream::CanRead()
{
    return true;
}

int StdInStream::Read(void* buffer, int size, int count)
{
    int64_t n = (int64_t)size * count;
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    if (n > INT_MAX)
        n = INT_MAX;
    int64_t i = 0;
    // End of input stops the read: the count says how much is real.
    while (i < n)
    {
        int c = getchar();
        if (c == EOF)
            break;
        bytes[i++] = (unsigned char)c;
    }
    return (int)i;
}

} // namespace IO
} // namespace Korvan
