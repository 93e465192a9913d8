// Vertex buffers of the Direct3D 9 backend.
#include "korvan/graphics/d3d9/D3D9VertexBuffer.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/d3d9/D3D9Conversions.h"

#include <cstring>

namespace Korvan
{
namespace Graphics
{

using namespace D3D9Conversions;

// Owns a Direct3D vertex buffer and gives write access to it, either through an explicit Lock and
// Unlock pair or through SetData, which wraps both around a copy. Offsets and counts are in bytes,
// not vertices; the stride is only stored and reported.
D3D9VertexBuffer::D3D9VertexBuffer(IDirect3DDevice9* device, BufferMode mode, int size, int stride)
    : buffer(nullptr), size(size), stride(stride), locked(nullptr), mode(mode)
{
    const BufferPlacement placement = ToD3DBufferPlacement(mode);
    if (FAILED(device->CreateVertexBuffer(static_cast<UINT>(size), placement.usage, 0, placement.pool,
                                          &buffer, nullptr)) ||
        !buffer)
        throw Exception("Error creating vertex buffer", ErrorPlatform);
}

D3D9VertexBuffer::~D3D9VertexBuffer()
{
    if (buffer)
        buffer->Release();
}

void D3D9VertexBuffer::SetData(const void* data, int start, int count)
{
    void* target = Lock(LockModeWrite, start, count);
    // Lock throws on failure, so the target is valid here and no unlock is owed.
    std::memcpy(target, data, static_cast<size_t>(count));
    Unlock();
}

void* D3D9VertexBuffer::Lock(LockMode mode, int start, int count)
{
    // The buffer's own mode and the requested lock mode together choose the flags; the parameter
    // hides the member, hence this->.
    if (FAILED(buffer->Lock(static_cast<UINT>(start), static_cast<UINT>(count), &locked,
                            ToD3DLockFlags(this->mode, mode))))
        throw Exception("Error locking vertex buffer", ErrorPlatform);
    return locked;
}

void D3D9VertexBuffer::Unlock()
{
    buffer->Unlock();
}

} // namespace Graphics
} // namespace Korvan
