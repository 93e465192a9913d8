// Storage of vertex and index buffers.
#include "compat/d3d9/BufferStorage.h"

#include <algorithm>
#include <cstring>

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
        if (usage & D3DUSAGE_DYNAMIC)
        {
            discard = discard || (flags & D3DLOCK_DISCARD);
            // Every lock before the unlock must promise not to overwrite what draws read.
            noOverwrite = (locks == 0 || noOverwrite) && (flags & D3DLOCK_NOOVERWRITE);
        }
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
    const GLintptr begin = dirtyBegin;
    const GLsizeiptr length = dirtyEnd - dirtyBegin;
    // After a discard the rest of the buffer is undefined, as in Direct3D: GL may give the buffer a new
    // store and needs only what was locked. Neither kind of lock waits for draws that read the buffer.
    void* target = nullptr;
    if (discard)
        target = glMapBufferRange(GL_COPY_WRITE_BUFFER, begin, length,
                                  GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    else if (noOverwrite)
        target = glMapBufferRange(GL_COPY_WRITE_BUFFER, begin, length,
                                  GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (target)
    {
        std::memcpy(target, memory.data() + begin, static_cast<size_t>(length));
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    }
    else
        glBufferSubData(GL_COPY_WRITE_BUFFER, begin, length, memory.data() + begin);
    dirtyBegin = dirtyEnd = 0;
    discard = noOverwrite = false;
    return D3D_OK;
}
} // namespace compat
