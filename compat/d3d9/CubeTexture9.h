// A Direct3D cube texture: six square faces in Direct3D's face order (+x, -x, +y, -y, +z, -z), which is
// also GL's.
#pragma once

#include "compat/d3d9/Resource9.h"
#include "compat/d3d9/TextureStorage.h"

namespace compat
{
class CubeTexture9 : public Resource9<IDirect3DCubeTexture9>
{
public:
    CubeTexture9(Device9* device, UINT edge, UINT levels, DWORD usage, const FormatInfo* format, D3DPOOL pool)
        : Resource9(device),
          storage(device, this, GL_TEXTURE_CUBE_MAP, edge, edge, 1, levels, usage, format, pool)
    {
    }

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override { return storage.VisibleLevels(); }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override
    {
        storage.autoGenFilter = filter;
        return D3D_OK;
    }
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return storage.autoGenFilter; }
    void GenerateMipSubLevels() override { storage.GenerateMips(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override
    {
        if (!desc || level >= storage.VisibleLevels())
            return D3DERR_INVALIDCALL;
        *desc = storage.SurfaceDesc(level);
        return D3D_OK;
    }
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

    TextureStorage storage;
};
} // namespace compat
