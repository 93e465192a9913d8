// A Direct3D 9 cube texture: six faces with their mip chains and the surface wrappers of each face level.
#pragma once

#include "compat/d3d9/d3d9.h"
#include "korvan/graphics/TextureCube.h"
#include "korvan/graphics/d3d9/D3D9Surface.h"
#include "korvan/graphics/d3d9/D3D9Texture2D.h"

namespace Korvan
{
namespace Graphics
{

class D3D9TextureCube : public TextureCube
{
public:
    static const int FaceCount = 6;
    static const int MaxLevels = D3D9Texture2D::MaxLevels;

    // Created like a 2D texture: the full chain, automatic mipmaps except for depth formats.
    D3D9TextureCube(IDirect3DDevice9* device, int edge, PixelFormat format, bool renderable);
    virtual ~D3D9TextureCube();

    virtual PixelFormat GetFormat() { return format; }
    virtual TextureType GetType() { return TextureTypeCube; }
    virtual void SetData(CubeFace face, int level, const void* pixels, bool generateMips);
    virtual void GenerateMips();
    virtual Surface* GetSurface(CubeFace face, int level);
    virtual int GetSize() { return edge; }

    IDirect3DCubeTexture9* GetD3DTexture() const { return texture; }

    // The engine numbers the three positive faces first; Direct3D alternates positive and negative.
    static D3DCUBEMAP_FACES ToD3DCubeFace(CubeFace face);

private:
    int edge;
    PixelFormat format;
    IDirect3DCubeTexture9* texture;
    bool renderable;
    D3D9Surface* surfaces[FaceCount][MaxLevels];
    IDirect3DDevice9* device;
};

} // namespace Graphics
} // namespace Korvan
