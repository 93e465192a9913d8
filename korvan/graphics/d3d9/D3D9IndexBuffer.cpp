// Index buffers of the Direct3D 9 backend.
#include "korvan/graphics/d3d9/D3D9IndexBuffer.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/d3d9/D3D9Conversions.h"

#include <cstring>

namespace Korvan
{
namespace Graphics
{

using namespace D3D9Conversions;

// Creates a Direct3D 9 index buffer whose usage and pool follow from the buffer mode, and fills it
// by locking, copying and unlocking. SetData goes through Lock and Unlock, which callers may also
// use directly as a pair. Sizes, starts and counts are in bytes, not in indices.
D3D9IndexBuffer::D3D9IndexBuffer(IDirect3DDevice9* device, BufferMode mode, int size, int indexSize)
    : buffer(nullptr), size(size), indexSize(indexSize), locked(nullptr), mode(mode)
{
    const BufferPlacement placement = ToD3DBufferPlacement(mode);
    const D3DFORMAT format = indexSize == 2 ? D3DFMT_INDEX16 : D3DFMT_INDEX32;
    if (FAILED(device->CreateIndexBuffer(static_cast<UINT>(size), placement.usage, format, placement.pool,
                                         &buffer, nullptr)) ||
        !buffer)
        throw Exception("Error creating index buffer", ErrorPlatform);
}

D3D9IndexBuffer::~D3D9IndexBuffer()
{
    if (buffer)
        buffer->Release();
}

void D3D9IndexBuffer::SetData(const void* data, int start, int count)
{
    // A failed lock throws here, before anything is copied, so Unlock runs only after a successful
    // Lock.
    void* target = Lock(LockModeWrite, start, count);
    std::memcpy(target, data, static_cast<size_t>(count));
    Unlock();
}

void* D3D9IndexBuffer::Lock(LockMode mode, int start, int count)
{
    // The parameter hides the member: the flags depend on both the mode the buffer was made with
    // and the mode of this lock.
    if (FAILED(buffer->Lock(static_cast<UINT>(start), static_cast<UINT>(count), &locked,
                            ToD3DLockFlags(this->mode, mode))))
        throw Exception("Error locking index buffer", ErrorPlatform);
    return locked;
}

void D3D9IndexBuffer::Unlock()
{
    buffer->Unlock();
}

} // namespace Graphics
} // namespace Korvan
