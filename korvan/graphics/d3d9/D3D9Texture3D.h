// A Direct3D 9 volume texture. Uploads and level surfaces are not available for volumes.
#pragma once

#include "compat/d3d9/d3d9.h"
#include "korvan/graphics/Texture3D.h"

namespace Korvan
{
namespace Graphics
{

class D3D9Texture3D : public Texture3D
{
public:
    // Created like a 2D texture: the full chain, automatic mipmaps except for depth formats.
    D3D9Texture3D(IDirect3DDevice9* device, int width, int height, int depth, PixelFormat format,
                  bool renderable);
    virtual ~D3D9Texture3D();

    virtual PixelFormat GetFormat() { return format; }
    virtual TextureType GetType() { return TextureType3D; }
    virtual void SetData(int level, const void* voxels, bool generateMips);
    virtual void GenerateMips();
    virtual Surface* GetSurface(int level, int slice);
    virtual int GetWidth() { return width; }
    virtual int GetHeight() { return height; }
    virtual int GetDepth() { return depth; }

    IDirect3DVolumeTexture9* GetD3DTexture() const { return texture; }

private:
    int width;
    int height;
    int depth;
    PixelFormat format;
    IDirect3DVolumeTexture9* texture;
    bool renderable;
};

} // namespace Graphics
} // namespace Korvan
