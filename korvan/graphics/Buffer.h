// A block of vertex or index data on the GPU.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/graphics/Enumerations.h"

namespace Korvan
{
namespace Graphics
{

class Buffer : public Object
{
public:
    Buffer() {}
    virtual ~Buffer() {}

    // A write lock of the byte range, a copy of count bytes and an unlock.
    virtual void SetData(const void* data, int start, int count) = 0;
    // The pointer stays valid until Unlock.
    virtual void* Lock(LockMode mode, int start, int count) = 0;
    virtual void Unlock() = 0;
    virtual int GetSize() = 0;
    // The vertex stride of a vertex buffer, the index size of an index buffer.
    virtual int GetStride() = 0;
};

} // namespace Graphics
} // namespace Korvan
