// A writable stream that collects what is written into a string, for the writer tests.
#pragma once

#include "korvan/io/Stream.h"

#include <string>

namespace KorvanTest
{

class TextStream : public Korvan::IO::Stream
{
public:
    std::string text;
    int writes = 0;

    bool CanWrite() override { return true; }
    int Write(const void* buffer, int size, int count) override
    {
        text.append(static_cast<const char*>(buffer), static_cast<size_t>(size) * count);
        ++writes;
        return count;
    }
};

} // namespace KorvanTest
