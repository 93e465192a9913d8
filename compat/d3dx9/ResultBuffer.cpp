// A block of bytes handed out by the shader services.
#include "compat/d3dx9/ResultBuffer.h"

#include <cstring>

namespace compat
{
// Builds zero-filled, reference-counted byte blocks whose storage rounds up to whole DWORDs plus
// one spare, so 5 bytes take three DWORDs and an empty block still has storage to point at.
ResultBuffer::ResultBuffer(size_t bytes) : bytes((bytes + 3) / 4 + 1, 0), size(bytes) {}

ResultBuffer::ResultBuffer(const void* data, size_t bytes) : ResultBuffer(bytes)
{
    if (bytes)
        std::memcpy(this->bytes.data(), data, bytes);
}

ULONG ResultBuffer::Release()
{
    ULONG left = --references;
    if (left == 0)
        delete this;
    return left;
}
} // namespace compat

HRESULT D3DXCreateBuffer(DWORD bytes, LPD3DXBUFFER* buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = new compat::ResultBuffer(bytes);
    return D3D_OK;
}
