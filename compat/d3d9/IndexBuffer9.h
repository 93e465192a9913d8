// A Direct3D index buffer of 16- or 32-bit indices.
#pragma once

#include "compat/d3d9/BufferStorage.h"
#include "compat/d3d9/Resource9.h"

namespace compat
{
// Presents a BufferStorage as a Direct3D index buffer: locking goes straight to the storage, while
// the class itself adds only the index format and its translation for GL draws. Device lifetime
// and reference counting come from Resource9.
class IndexBuffer9 : public Resource9<IDirect3DIndexBuffer9>
{
public:
    IndexBuffer9(Device9* device, UINT size, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : Resource9(device), storage(size, usage, pool), format(format)
    {
    }

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        return storage.Lock(offset, size, data, flags);
    }
    HRESULT Unlock() override { return storage.Unlock(); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override
    {
        if (!desc)
            return D3DERR_INVALIDCALL;
        *desc = {format, D3DRTYPE_INDEXBUFFER, storage.Usage(), storage.Pool(), storage.Size()};
        return D3D_OK;
    }

    // Any format other than D3DFMT_INDEX32 counts as 16-bit, here and in IndexSize; the two must
    // agree, since a draw starting at 16-bit index 6 begins at byte 12.
    GLenum IndexType() const { return format == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT; }
    UINT IndexSize() const { return format == D3DFMT_INDEX32 ? 4 : 2; }

    BufferStorage storage;
    D3DFORMAT format;
};
} // namespace compat
