// A Direct3D 2D texture.
#pragma once

#include "compat/d3d9/BaseTexture9.h"

namespace compat
{
class Texture9 : public BaseTexture9<IDirect3DTexture9>
{
public:
    Texture9(Device9* device, UINT width, UINT height, UINT levels, DWORD usage, const FormatInfo* format,
             D3DPOOL pool)
        : BaseTexture9(device, GL_TEXTURE_2D, width, height, 1, levels, usage, format, pool)
    {
    }

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override { return SurfaceLevelDesc(level, desc); }
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override
    {
        return storage.GetSurface(0, level, surface);
    }
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override { return storage.Unlock(0, level); }
};

// A lock rectangle as the box of one slice; false for a negative corner.
bool RectToBox(const RECT* rect, D3DBOX& box);
} // namespace compat
