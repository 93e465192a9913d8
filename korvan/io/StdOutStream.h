// The standard output of the process as a write-only stream.
#pragma once

#include "korvan/io/Stream.h"

namespace Korvan
{
namespace IO
{

class StdOutStream : public Stream
{
public:
    static StdOutStream* Create();
    virtual ~StdOutStream();

    virtual bool CanWrite();
    // Sends the bytes one by one; returns how many the console took (a byte count).
    virtual int Write(const void* buffer, int size, int count);
};

} // namespace IO
} // namespace Korvan
