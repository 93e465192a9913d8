// What 2D, cube and volume textures share: the GL texture with its levels, locks of one level (and face)
// through a copy in memory, the level surfaces handed out, and automatic mipmaps (only level 0 visible;
// the lower levels are made again before the texture is next sampled after a change).
#pragma once

#include "compat/d3d9/FormatTable.h"
#include "compat/d3d9/d3d9.h"

#include <map>
#include <vector>

namespace compat
{
class Device9;
class Surface9;

// The texture unit of uploads and read-backs; draws use units 0 to 19.
const GLuint kUpdateUnit = 20;

class TextureStorage
{
public:
    TextureStorage(Device9* device, IUnknown* container, GLenum target, UINT width, UINT height, UINT depth,
                   UINT levels, DWORD usage, const FormatInfo* format, D3DPOOL pool);
    ~TextureStorage();
    TextureStorage(const TextureStorage&) = delete;
    TextureStorage& operator=(const TextureStorage&) = delete;

    // Allocates every level; the GL error, GL_NO_ERROR on success.
    GLenum Allocate();

    UINT VisibleLevels() const { return autoMipmaps ? 1 : levels; }
    UINT Width(UINT level) const { return Shift(width, level); }
    UINT Height(UINT level) const { return Shift(height, level); }
    UINT Depth(UINT level) const { return Shift(depth, level); }
    D3DSURFACE_DESC SurfaceDesc(UINT level) const;

    HRESULT Lock(UINT face, UINT level, const D3DBOX* box, INT& rowPitch, INT& slicePitch, void*& bits,
                 DWORD flags);
    HRESULT Unlock(UINT face, UINT level);
    HRESULT GetSurface(UINT face, UINT level, IDirect3DSurface9** surface);

    void MarkWritten(UINT face = 0, UINT level = 0);
    // Binds the texture on a unit that draws never use, for uploads and read-backs.
    void BindForUpdate() const;
    void GenerateMips();
    // What GenerateMipSubLevels asks for.
    void RequestMips();
    // Called before the texture is sampled.
    void PrepareForSampling();

    Device9* Owner() const { return device; }
    IUnknown* Container() const { return container; }
    GLuint Texture() const { return texture; }
    GLenum Target() const { return target; }
    GLenum FaceTarget(UINT face) const;
    const FormatInfo* Format() const { return format; }
    DWORD Usage() const { return usage; }
    D3DPOOL Pool() const { return pool; }
    D3DTEXTUREFILTERTYPE autoGenFilter = D3DTEXF_LINEAR;

private:
    static UINT Shift(UINT size, UINT level)
    {
        UINT s = size >> level;
        return s ? s : 1;
    }
    struct Staging
    {
        std::vector<unsigned char> bytes;
        int locks = 0;
        bool write = false;
    };

    Device9* device;
    IUnknown* container;
    GLuint texture = 0;
    GLenum target;
    UINT width, height, depth, levels;
    DWORD usage;
    const FormatInfo* format;
    D3DPOOL pool;
    bool autoMipmaps;
    bool mipsStale = false;
    std::vector<bool> written; // per face and level: holds data worth reading back
    std::map<UINT, Staging> staging;
    std::vector<Surface9*> surfaces; // per face and level, made when first asked for
};
} // namespace compat
