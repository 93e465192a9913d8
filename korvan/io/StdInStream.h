// The standard input of the process as a read-only stream.
#pragma once

#include "korvan/io/Stream.h"

namespace Korvan
{
namespace IO
{

class StdInStream : public Stream
{
public:
    static StdInStream* Create();
    virtual ~StdInStream();

    virtual bool CanRead();
    // Takes bytes one by one until the request is filled or the input ends; returns the bytes read.
    virtual int Read(void* buffer, int size, int count);
};

} // namespace IO
} // namespace Korvan
