// The fuzz input as an engine stream, and a decoder run that swallows the engine's refusals.
#pragma once

#include "korvan/core/Buffer.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/io/BufferStream.h"
#include "korvan2utils/loaders/Bitmap2D.h"
#include "korvan2utils/resources/Resource.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// A read-only stream over a copy of the fuzz input; the caller holds its creation reference.
inline Korvan::IO::Stream* MakeInputStream(const uint8_t* data, size_t size)
{
    using namespace Korvan;
    Buffer* buffer = new Buffer(static_cast<int>(size));
    if (size)
        std::memcpy(buffer->GetData(), data, size);
    IO::Stream* stream = new Utils::BufferStream(buffer);
    buffer->Release();
    return stream;
}

inline void RunDecoder(const uint8_t* data, size_t size,
                       Korvan::Utils::Bitmap2D* (*decode)(Korvan::IO::Stream*))
{
    using namespace Korvan;
    Buffer* buffer = new Buffer(static_cast<int>(size));
    if (size)
        std::memcpy(buffer->GetData(), data, size);
    Managed<IO::Stream> stream(new Utils::BufferStream(buffer));
    buffer->Release();
    try
    {
        Managed<Utils::Bitmap2D> bitmap(decode(stream.Get()));
    }
    catch (Exception&)
    {
        // A refusal must leave the stream where it started or, for damage found later, anywhere inside.
        if (stream->GetPosition() < 0 || stream->GetPosition() > static_cast<int>(size))
            std::abort();
    }
}
