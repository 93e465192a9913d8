// What 2D, cube and volume textures share over their storage: the level count, automatic mipmaps and
// the description of a level as a surface.
#pragma once

#include "compat/d3d9/Resource9.h"
#include "compat/d3d9/TextureStorage.h"

namespace compat
{
template <class Interface> class BaseTexture9 : public Resource9<Interface>
{
public:
    BaseTexture9(Device9* device, GLenum target, UINT width, UINT height, UINT depth, UINT levels,
                 DWORD usage, const FormatInfo* format, D3DPOOL pool)
        : Resource9<Interface>(device),
          storage(device, this, target, width, height, depth, levels, usage, format, pool)
    {
    }

    DWORD GetLevelCount() override { return storage.VisibleLevels(); }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override
    {
        storage.autoGenFilter = filter;
        return D3D_OK;
    }
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return storage.autoGenFilter; }
    void GenerateMipSubLevels() override { storage.RequestMips(); }

    TextureStorage storage;

protected:
    HRESULT SurfaceLevelDesc(UINT level, D3DSURFACE_DESC* desc) const
    {
        if (!desc || level >= storage.VisibleLevels())
            return D3DERR_INVALIDCALL;
        *desc = storage.SurfaceDesc(level);
        return D3D_OK;
    }
};
} // namespace compat
