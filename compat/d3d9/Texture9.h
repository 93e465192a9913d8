// A Direct3D 2D texture.
#pragma once

#include "compat/d3d9/Resource9.h"
#include "compat/d3d9/TextureStorage.h"

namespace compat
{
class Texture9 : public Resource9<IDirect3DTexture9>
{
public:
    Texture9(Device9* device, UINT width, UINT height, UINT levels, DWORD usage, const FormatInfo* format,
             D3DPOOL pool)
        : Resource9(device),
          storage(device, this, GL_TEXTURE_2D, width, height, 1, levels, usage, format, pool)
    {
    }

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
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
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override
    {
        return storage.GetSurface(0, level, surface);
    }
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override { return storage.Unlock(0, level); }

    TextureStorage storage;
};

// A lock rectangle as the box of one slice; false for a negative corner.
bool RectToBox(const RECT* rect, D3DBOX& box);
} // namespace compat
