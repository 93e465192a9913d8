// The storage of a vertex or index buffer: a GL buffer and a copy in memory that locks hand out, so that
// reading a locked buffer gives back its contents; unlocking uploads what the locks covered. A dynamic
// buffer's DISCARD lock gives GL a new store and NOOVERWRITE writes into the one in use, neither waiting
// for draws that read the buffer.
#pragma once

#include "compat/d3d9/d3d9.h"

#include <epoxy/gl.h>

#include <vector>

namespace compat
{
class BufferStorage
{
public:
    BufferStorage(UINT size, DWORD usage, D3DPOOL pool);
    ~BufferStorage();
    BufferStorage(const BufferStorage&) = delete;
    BufferStorage& operator=(const BufferStorage&) = delete;

    bool Valid() const { return buffer != 0; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();

    GLuint Buffer() const { return buffer; }
    UINT Size() const { return static_cast<UINT>(memory.size()); }
    DWORD Usage() const { return usage; }
    D3DPOOL Pool() const { return pool; }

private:
    GLuint buffer = 0;
    std::vector<unsigned char> memory;
    DWORD usage;
    D3DPOOL pool;
    int locks = 0;
    UINT dirtyBegin = 0, dirtyEnd = 0;
    bool discard = false;
    bool noOverwrite = false;
};
} // namespace compat
