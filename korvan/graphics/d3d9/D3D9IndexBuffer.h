// 16- or 32-bit indices in a Direct3D 9 index buffer.
#pragma once

#include "compat/d3d9/d3d9.h"
#include "korvan/graphics/IndexBuffer.h"

namespace Korvan
{
namespace Graphics
{

class D3D9IndexBuffer : public IndexBuffer
{
public:
    // Volatile buffers are dynamic, write-only and default-pool; the others managed.
    D3D9IndexBuffer(IDirect3DDevice9* device, BufferMode mode, int size, int indexSize);
    virtual ~D3D9IndexBuffer();

    virtual void SetData(const void* data, int start, int count);
    virtual void* Lock(LockMode mode, int start, int count);
    virtual void Unlock();
    virtual int GetSize() { return size; }
    virtual int GetStride() { return indexSize; }

    IDirect3DIndexBuffer9* GetD3DBuffer() const { return buffer; }

private:
    IDirect3DIndexBuffer9* buffer;
    int size;
    int indexSize;
    void* locked;
    BufferMode mode;
};

} // namespace Graphics
} // namespace Korvan
