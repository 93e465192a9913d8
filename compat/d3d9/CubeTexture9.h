// A Direct3D cube texture: six square faces in Direct3D's face order (+x, -x, +y, -y, +z, -z), which is
// also GL's.
#pragma once

#include "compat/d3d9/BaseTexture9.h"

namespace compat
{
class CubeTexture9 : public BaseTexture9<IDirect3DCubeTexture9>
{
public:
    CubeTexture9(Device9* device, UINT edge, UINT levels, DWORD usage, const FormatInfo* format, D3DPOOL pool)
        : BaseTexture9(device, GL_TEXTURE_CUBE_MAP, edge, edge, 1, levels, usage, format, pool)
    {
    }

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override { return SurfaceLevelDesc(level, desc); }
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override
    {
        if (static_cast<UINT>(face) > 5)
            return D3DERR_INVALIDCALL;
        return storage.GetSurface(face, level, surface);
    }
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                     DWORD flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override
    {
        if (static_cast<UINT>(face) > 5)
            return D3DERR_INVALIDCALL;
        return storage.Unlock(face, level);
    }
};
} // namespace compat
