// Signed-length strings and size checks for the engine's binary scene files.
#include "korvan2utils/importers/StreamReaders.h"

#include "korvan/core/Array.h"
#include "korvan/core/Exception.h"

#include <climits>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

namespace
{
// Reads exact byte counts and length-prefixed strings from a stream, and throws instead of
// returning partial data. ReadString checks the length before it allocates.
const char* const SizeFailure = "Reached end of stream before string was terminated";
}

void CheckRemaining(IO::Stream* stream, int64_t bytes)
{
    // The upper limit leaves room for the terminator: 2147483646 + 1 still fits an int.
    if (bytes < 0 || bytes > INT_MAX - 1)
        throw Exception(SizeFailure);
    // A stream that cannot seek passes unchecked; a short one is then noticed while reading.
    if (stream->CanSeek() && bytes > (int64_t)stream->GetLength() - stream->GetPosition())
        throw Exception(SizeFailure);
}

void ReadExactly(IO::Stream* stream, void* buffer, int count)
{
    char* bytes = static_cast<char*>(buffer);
    int done = 0;
    while (done < count)
    {
        // One read may return fewer bytes than asked, so the loop continues behind them.
        int read = stream->Read(bytes + done, 1, count - done);
        if (read <= 0)
            throw Exception("Unable to read data from stream");
        done += read;
    }
}

String ReadString(IO::Stream* stream)
{
    int32_t length = stream->ReadInt32();
    CheckRemaining(stream, length);
    if (length == 0)
        return String();
    Array<char> bytes;
    // One extra byte holds the terminating zero, which is not stored in the stream.
    bytes.SetCount(length + 1);
    int done = 0;
    while (done < length)
    {
        int read = stream->Read(bytes.GetData() + done, 1, length - done);
        if (read <= 0)
            throw Exception(SizeFailure);
        done += read;
    }
    bytes[length] = 0;
    return String(bytes.GetData());
}

int32_t ReadInt32(IO::Stream* stream)
{
    return stream->ReadInt32();
}

float ReadFloat(IO::Stream* stream)
{
    return stream->ReadFloat();
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
