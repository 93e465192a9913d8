// A reference-counted block of raw bytes of fixed size (file contents, font data, archive entries).
#pragma once

#include "korvan/core/Object.h"

namespace Korvan
{

class Buffer : public Object
{
public:
    // The bytes are not initialised.
    explicit Buffer(int size);
    virtual ~Buffer();

    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    int GetSize() const { return size; }
    unsigned char* GetData() const { return data; }

private:
    unsigned char* data;
    int size;
};

} // namespace Korvan
