// A Direct3D vertex buffer.
#pragma once

#include "compat/d3d9/BufferStorage.h"
#include "compat/d3d9/Resource9.h"

namespace compat
{
// Presents a BufferStorage as a Direct3D vertex buffer: locks pass straight through to the
// storage, and the description is put together from its usage, pool and size.
class VertexBuffer9 : public Resource9<IDirect3DVertexBuffer9>
{
public:
    VertexBuffer9(Device9* device, UINT size, DWORD usage, D3DPOOL pool)
        : Resource9(device), storage(size, usage, pool)
    {
    }

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        return storage.Lock(offset, size, data, flags);
    }
    HRESULT Unlock() override { return storage.Unlock(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override
    {
        // The closing 0 is the FVF, which the constructor does not take.
        if (!desc)
            return D3DERR_INVALIDCALL;
        *desc = {D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, storage.Usage(), storage.Pool(), storage.Size(), 0};
        return D3D_OK;
    }

    // Public, so other classes can reach the storage without the interface.
    BufferStorage storage;
};
} // namespace compat
