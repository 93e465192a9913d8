// The part the four picture services share: the input stream request and the supported type.
#pragma once

#include "korvan/io/Stream.h"
#include "korvan2utils/loaders/Bitmap2D.h"
#include "korvan2utils/resources/Resource.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

typedef Resource<IO::Stream, ResourceTypeInputStream> InputStreamResource;

// Requests the descriptor as an input stream from the proxy and runs the decoder on it.
inline Object* LoadBitmap(String descriptor, ResourceProxy* proxy, Bitmap2D* (*decode)(IO::Stream*))
{
    InputStreamResource stream(proxy, descriptor);
    return decode(stream.Get());
}

// Restores the stream position when a decoder gives up on the stream.
inline void SeekBack(IO::Stream* stream, int position)
{
    stream->Seek(IO::SeekOriginBegin, position);
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
