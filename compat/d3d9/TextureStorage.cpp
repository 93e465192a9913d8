// Storage of 2D, cube and volume textures.
#include "compat/d3d9/TextureStorage.h"

#include "compat/d3d9/Surface9.h"

#include <cstring>

namespace compat
{
namespace
{
// Keeps the levels of a GL texture in step with what callers write through locks. The constructor
// settles the level count, and Allocate must run before a level is uploaded or read back, since it
// makes the texture those steps bind. Lock prepares a memory copy of one face and level, and the
// last Unlock uploads it and calls MarkWritten. That mark lets a later Lock read the texture back;
// with automatic mipmaps, a write to level 0 also sets mipsStale, which PrepareForSampling acts
// on. Copies, marks and surfaces share one index, face * levels + level.
UINT FullChain(UINT w, UINT h, UINT d)
{
    UINT size = w > h ? w : h;
    size = size > d ? size : d;
    UINT levels = 1;
    // Each halving of the largest side adds a level: 256x64 reaches 1 in 8 steps, so it has 9.
    while (size > 1)
    {
        size >>= 1;
        ++levels;
    }
    return levels;
}
} // namespace

TextureStorage::TextureStorage(Device9* device, IUnknown* container, GLenum target, UINT width, UINT height,
                               UINT depth, UINT levels, DWORD usage, const FormatInfo* format, D3DPOOL pool)
    : device(device), container(container), target(target), width(width), height(height), depth(depth),
      usage(usage), format(format), pool(pool)
{
    // Formats GL cannot make mipmaps of get the full chain to write instead, as Direct3D does.
    autoMipmaps = (usage & D3DUSAGE_AUTOGENMIPMAP) && format->autoMipmaps;
    UINT full = FullChain(width, height, target == GL_TEXTURE_3D ? depth : 1);
    // 0 asks for the whole chain and a larger request is cut to it: for 64x64, both 0 and 10 give
    // 7.
    this->levels = (levels == 0 || autoMipmaps || levels > full) ? full : levels;
    UINT faces = target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
    written.assign(faces * this->levels, false);
    surfaces.assign(faces * this->levels, nullptr);
}

TextureStorage::~TextureStorage()
{
    for (Surface9* s : surfaces)
        if (s)
            s->Destroy();
    if (texture)
        glDeleteTextures(1, &texture);
}

GLenum TextureStorage::FaceTarget(UINT face) const
{
    // GL numbers the six face targets in a row, in Direct3D's face order, so face 2 is positive Y.
    return target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target;
}

GLenum TextureStorage::Allocate()
{
    // Clears errors left by earlier calls, so that the code returned at the end belongs to this
    // allocation.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glGenTextures(1, &texture);
    BindForUpdate();
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // GL's default maximum level is 1000; with it, a chain that stops early would be incomplete
    // for mipmapped sampling.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, format->swizzle);
    const UINT faces = target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
    std::vector<unsigned char> zeros;
    for (UINT face = 0; face < faces; ++face)
        for (UINT level = 0; level < levels; ++level)
        {
            const GLsizei w = Width(level), h = Height(level), d = Depth(level);
            const GLenum t = FaceTarget(face);
            if (format->compressed)
            {
                GLsizei bytes = RowPitch(*format, w) * RowCount(*format, h);
                zeros.assign(bytes, 0);
                glCompressedTexImage2D(t, level, format->internalFormat, w, h, 0, bytes, zeros.data());
            }
            else if (target == GL_TEXTURE_3D)
                glTexImage3D(t, level, format->internalFormat, w, h, d, 0, format->pixelFormat,
                             format->pixelType, nullptr);
            else
                glTexImage2D(t, level, format->internalFormat, w, h, 0, format->pixelFormat,
                             format->pixelType, nullptr);
        }
    return glGetError();
}

D3DSURFACE_DESC TextureStorage::SurfaceDesc(UINT level) const
{
    D3DSURFACE_DESC desc{};
    desc.Format = format->format;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = usage;
    desc.Pool = pool;
    desc.MultiSampleType = D3DMULTISAMPLE_NONE;
    desc.Width = Width(level);
    desc.Height = Height(level);
    return desc;
}

HRESULT TextureStorage::Lock(UINT face, UINT level, const D3DBOX* box, INT& rowPitch, INT& slicePitch,
                             void*& bits, DWORD flags)
{
    bits = nullptr;
    if (level >= VisibleLevels() || (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
        return D3DERR_INVALIDCALL;
    const UINT w = Width(level), h = Height(level), d = target == GL_TEXTURE_3D ? Depth(level) : 1;
    const UINT pitch = RowPitch(*format, w), rows = RowCount(*format, h);
    // Right, bottom and back are exclusive and an empty box is refused: on a level 64 wide, Right
    // may be 64 but not 65.
    if (box && (box->Left >= box->Right || box->Right > w || box->Top >= box->Bottom || box->Bottom > h ||
                box->Front >= box->Back || box->Back > d))
        return D3DERR_INVALIDCALL;
    const UINT key = face * levels + level;
    Staging& s = staging[key];
    // Only the first of nested locks fills the copy; filling it again would lose what an earlier
    // holder has written.
    if (s.locks == 0)
    {
        s.bytes.assign(static_cast<size_t>(pitch) * rows * d, 0);
        // A level not marked as written shows zeros, as its GL contents may be undefined.
        if (written[key] && !(flags & D3DLOCK_DISCARD))
        {
            // Read the level back so that a lock shows what the texture holds.
            BindForUpdate();
            if (format->compressed)
                glGetCompressedTexImage(FaceTarget(face), level, s.bytes.data());
            else
                glGetTexImage(FaceTarget(face), level, format->pixelFormat, format->pixelType,
                              s.bytes.data());
        }
    }
    ++s.locks;
    // One writing lock among nested ones is enough to cause the upload.
    if (!(flags & D3DLOCK_READONLY))
        s.write = true;
    rowPitch = static_cast<INT>(pitch);
    slicePitch = static_cast<INT>(pitch * rows);
    size_t offset = 0;
    if (box)
    {
        // Compressed data is addressed in 4x4 blocks: Left 8 and Top 4 give x 2 and y 1, so one
        // pitch plus two blocks.
        UINT x = format->compressed ? box->Left / 4 : box->Left,
             y = format->compressed ? box->Top / 4 : box->Top;
        offset = static_cast<size_t>(box->Front) * pitch * rows + static_cast<size_t>(y) * pitch +
                 static_cast<size_t>(x) * format->bytes;
    }
    bits = s.bytes.data() + offset;
    return D3D_OK;
}

HRESULT TextureStorage::Unlock(UINT face, UINT level)
{
    const UINT key = face * levels + level;
    auto it = staging.find(key);
    // Without the level test, level 7 of face 0 in a 7-level cube would have the key of face 1,
    // level 0.
    if (level >= levels || it == staging.end() || it->second.locks == 0)
        return D3DERR_INVALIDCALL;
    Staging& s = it->second;
    if (--s.locks > 0)
        return D3D_OK;
    if (s.write)
    {
        const GLsizei w = Width(level), h = Height(level), d = Depth(level);
        BindForUpdate();
        // The whole level is uploaded even if the lock had a box, so the copy must hold the texels
        // around it too.
        if (format->compressed)
            glCompressedTexSubImage2D(FaceTarget(face), level, 0, 0, w, h, format->internalFormat,
                                      static_cast<GLsizei>(s.bytes.size()), s.bytes.data());
        else if (target == GL_TEXTURE_3D)
            glTexSubImage3D(target, level, 0, 0, 0, w, h, d, format->pixelFormat, format->pixelType,
                            s.bytes.data());
        else
            glTexSubImage2D(FaceTarget(face), level, 0, 0, w, h, format->pixelFormat, format->pixelType,
                            s.bytes.data());
        MarkWritten(face, level);
    }
    // This frees the copy, so pointers from Lock end with the last Unlock.
    staging.erase(it);
    return D3D_OK;
}

HRESULT TextureStorage::GetSurface(UINT face, UINT level, IDirect3DSurface9** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (level >= VisibleLevels() || target == GL_TEXTURE_3D)
        return D3DERR_INVALIDCALL;
    Surface9*& s = surfaces[face * levels + level];
    // Repeated calls return the same surface, each with one more reference.
    if (!s)
        s = new Surface9(device, this, face, level);
    s->AddRef();
    *surface = s;
    return D3D_OK;
}

void TextureStorage::MarkWritten(UINT face, UINT level)
{
    written[face * levels + level] = true;
    if (autoMipmaps && level == 0)
        mipsStale = true;
}

void TextureStorage::BindForUpdate() const
{
    // Unit 20 stays active afterwards; code that binds textures for a draw has to select its own
    // unit.
    glActiveTexture(GL_TEXTURE0 + kUpdateUnit);
    glBindTexture(target, texture);
}

void TextureStorage::RequestMips()
{
    // A texture with automatic mipmaps makes its levels again when a draw samples them after its level 0
    // was written (mipsStale); the others make them at once.
    if (!autoMipmaps)
        GenerateMips();
}

void TextureStorage::GenerateMips()
{
    if (levels < 2 || format->compressed || format->depth)
        return;
    BindForUpdate();
    glGenerateMipmap(target);
    mipsStale = false;
}

void TextureStorage::PrepareForSampling()
{
    if (mipsStale)
        GenerateMips();
}
} // namespace compat
