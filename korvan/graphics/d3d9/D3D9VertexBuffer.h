// Vertices in a Direct3D 9 vertex buffer.
#pragma once

#include "compat/d3d9/d3d9.h"
#include "korvan/graphics/VertexBuffer.h"

namespace Korvan
{
namespace Graphics
{

class D3D9VertexBuffer : public VertexBuffer
{
public:
    // Volatile buffers are dynamic, write-only and default-pool; the others managed.
    D3D9VertexBuffer(IDirect3DDevice9* device, BufferMode mode, int size, int stride);
    virtual ~D3D9VertexBuffer();

    virtual void SetData(const void* data, int start, int count);
    virtual void* Lock(LockMode mode, int start, int count);
    virtual void Unlock();
    virtual int GetSize() { return size; }
    virtual int GetStride() { return stride; }

    IDirect3DVertexBuffer9* GetD3DBuffer() const { return buffer; }

private:
    IDirect3DVertexBuffer9* buffer;
    int size;
    int stride;
    void* locked;
    BufferMode mode;
};

} // namespace Graphics
} // namespace Korvan
