// A Direct3D volume texture; slices follow each other in a lock, each one row pitch times the rows.
#pragma once

#include "compat/d3d9/BaseTexture9.h"

namespace compat
{
// Presents a TextureStorage with a 3D target as a Direct3D volume texture, where a level is locked
// as a box of slices and face is always 0.
class VolumeTexture9 : public BaseTexture9<IDirect3DVolumeTexture9>
{
public:
    VolumeTexture9(Device9* device, UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                   const FormatInfo* format, D3DPOOL pool)
        : BaseTexture9(device, GL_TEXTURE_3D, width, height, depth, levels, usage, format, pool)
    {
    }

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override
    {
        // With automatic mipmaps only level 0 can be described. Depth shrinks along with the other
        // sides: level 2 of 32x32x8 is 8x8x2.
        if (!desc || level >= storage.VisibleLevels())
            return D3DERR_INVALIDCALL;
        *desc = {storage.Format()->format, D3DRTYPE_VOLUME,       storage.Usage(),     storage.Pool(),
                 storage.Width(level),     storage.Height(level), storage.Depth(level)};
        return D3D_OK;
    }
    HRESULT LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override
    {
        // Checked first because the call below binds references to its fields; the box's range is
        // left to storage.Lock.
        if (!locked)
            return D3DERR_INVALIDCALL;
        return storage.Lock(0, level, box, locked->RowPitch, locked->SlicePitch, locked->pBits, flags);
    }
    HRESULT UnlockBox(UINT level) override { return storage.Unlock(0, level); }
};
} // namespace compat
