// A Direct3D 9 2D texture with its mip chain, the surface wrappers of its levels, and the pixel-format facts
// (bytes per pixel, row copies into locked levels) that the cube texture shares.
#pragma once

#include "compat/d3d9/d3d9.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan/graphics/d3d9/D3D9Surface.h"

namespace Korvan
{
namespace Graphics
{

class D3D9Texture2D : public Texture2D
{
public:
    // The surface caches hold this many levels; higher levels are not supported.
    static const int MaxLevels = 16;

    // The full mip chain; automatic mipmaps except for depth formats; renderable textures are render targets
    // in the default pool.
    D3D9Texture2D(IDirect3DDevice9* device, int width, int height, PixelFormat format, bool renderable);
    virtual ~D3D9Texture2D();

    virtual PixelFormat GetFormat() { return format; }
    virtual TextureType GetType() { return TextureType2D; }
    virtual void SetData(int level, const void* pixels, bool generateMips);
    virtual void GenerateMips();
    virtual Surface* GetSurface(int level);
    virtual int GetWidth() { return width; }
    virtual int GetHeight() { return height; }

    IDirect3DTexture9* GetD3DTexture() const { return texture; }

    // Bytes per pixel, or per 4x4 block of the compressed formats.
    static int GetBytesPerPixel(PixelFormat format);
    // Copies a gapless block of width x height pixels (first row first) into a locked level whose rows are
    // pitch bytes apart. RGBA8 pixels have red and blue swapped on the way; the caller's block is only read.
    static void CopyToLockedRect(int pitch, void* bits, const void* pixels, PixelFormat format, int width,
                                 int height);
    // The size of a level, at least 1.
    static int LevelSize(int size, int level);

private:
    int width;
    int height;
    PixelFormat format;
    IDirect3DTexture9* texture;
    bool renderable;
    D3D9Surface* surfaces[MaxLevels];
    IDirect3DDevice9* device;
};

} // namespace Graphics
} // namespace Korvan
