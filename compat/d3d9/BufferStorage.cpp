// Storage of vertex and index buffers.
#include "compat/d3d9/BufferStorage.h"

#include <algorithm>

namespace compat
{
BufferStorage::BufferStorage(UINT size, DWORD usage, D3DPOOL pool) : memory(size, 0), usage(usage), pool(pool)
{
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    glBufferData(GL_COPY_WRITE_BUFFER, size, memory.data(),
                 (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (glGetError() == GL_OUT_OF_MEMORY)
    {
        glDeleteBuffers(1, &buffer);
        buffer = 0;
    }
}

BufferStorage::~BufferStorage()
{
    if (buffer)
        glDeleteBuffers(1, &buffer);
}

HRESULT BufferStorage::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    const UINT total = Size();
    if (offset == 0 && size == 0)
        size = total;
    if (offset > total || size > total - offset)
    {
        *data = nullptr;
        return D3DERR_INVALIDCALL;
    }
    *data = memory.data() + offset;
    if (!(flags & D3DLOCK_READONLY))
    {
        if (dirtyEnd == dirtyBegin)
        {
            dirtyBegin = offset;
            dirtyEnd = offset + size;
        }
        else
        {
            dirtyBegin = std::min(dirtyBegin, offset);
            dirtyEnd = std::max(dirtyEnd, offset + size);
        }
        if ((flags & D3DLOCK_DISCARD) && (usage & D3DUSAGE_DYNAMIC))
            discard = true;
    }
    ++locks;
    return D3D_OK;
}

HRESULT BufferStorage::Unlock()
{
    if (locks == 0)
        return D3DERR_INVALIDCALL;
    if (--locks > 0 || dirtyEnd == dirtyBegin)
        return D3D_OK;
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    if (discard)
        // A discarding lock gives the driver a new store instead of waiting for draws that read the old.
        glBufferData(GL_COPY_WRITE_BUFFER, Size(), memory.data(), GL_DYNAMIC_DRAW);
    else
        glBufferSubData(GL_COPY_WRITE_BUFFER, dirtyBegin, dirtyEnd - dirtyBegin, memory.data() + dirtyBegin);
    dirtyBegin = dirtyEnd = 0;
    discard = false;
    return D3D_OK;
}
} // namespace compat
