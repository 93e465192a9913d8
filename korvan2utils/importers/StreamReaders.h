// The readers of the Zeb and Wyn formats that differ from the stream's own: strings with a signed 32-bit
// length, and the checks of lengths and counts against what the stream still holds.
#pragma once

#include "korvan/core/String.h"
#include "korvan/io/Stream.h"

#include <cstdint>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

// int32 length n, then n bytes; the text ends at its first zero byte, if any. A negative length or one
// past the end of the stream throws "Reached end of stream before string was terminated".
String ReadString(IO::Stream* stream);
int32_t ReadInt32(IO::Stream* stream);
float ReadFloat(IO::Stream* stream);

// Throws "Reached end of stream before string was terminated" unless bytes is between 0 and what the
// stream still holds (an unseekable stream is only checked against the int range). Called before anything
// is allocated for a size read from a file.
void CheckRemaining(IO::Stream* stream, int64_t bytes);

// Reads exactly count bytes or throws "Unable to read data from stream".
void ReadExactly(IO::Stream* stream, void* buffer, int count);

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
