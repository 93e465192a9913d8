// 2D textures of the Direct3D 9 backend: creation, uploads of one level, mipmaps and level surfaces.
#include "korvan/graphics/d3d9/D3D9Texture2D.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/d3d9/D3D9Conversions.h"

#include <cstring>

namespace Korvan
{
namespace Graphics
{

using namespace D3D9Conversions;

// Owns a Direct3D texture and hands out wrappers for its levels. SetData locks one level, has
// CopyToLockedRect write the caller's pixels in Direct3D's layout, unlocks it and may then rebuild
// the mipmaps. GetSurface creates a level's wrapper on first request and keeps it in an array that
// the destructor empties. The static helpers for sizes and row copies use no texture object, so
// they also work without one.
D3D9Texture2D::D3D9Texture2D(IDirect3DDevice9* device, int width, int height, PixelFormat format,
                             bool renderable)
    : width(width), height(height), format(format), texture(nullptr), renderable(renderable), surfaces(),
      device(device)
{
    const D3DFORMAT d3dFormat = ToD3DFormat(format);
    const BufferPlacement placement = ToD3DTexturePlacement(format, renderable);
    // The level count of 0 asks Direct3D for the whole mip chain.
    const HRESULT result =
        device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 0, placement.usage,
                              d3dFormat, placement.pool, &texture, nullptr);
    if (FAILED(result) || !texture)
    {
        texture = nullptr;
        throw Exception(TextureCreationMessage(result, true), ErrorPlatform);
    }
}

D3D9Texture2D::~D3D9Texture2D()
{
    // The array starts out zeroed, so only levels once requested through GetSurface have a wrapper
    // to release.
    for (D3D9Surface* surface : surfaces)
        if (surface)
            surface->Release();
    if (texture)
        texture->Release();
}

int D3D9Texture2D::GetBytesPerPixel(PixelFormat format)
{
    // Indexed by PixelFormat; 0 marks the formats without a size (Depth16).
    static const int table[] = {4, 2, 4, 8, 16, 1, 4, 0, 8, 16, 16};
    // The range test must stay first, as it guards the table lookup. A format added after DXT5
    // needs a new table entry and a new upper limit here.
    if (format < 0 || format > PixelFormatDXT5 || table[format] == 0)
        throw Exception("Unsupported pixel format", ErrorEnumeration);
    return table[format];
}

int D3D9Texture2D::LevelSize(int size, int level)
{
    // Each level halves the size, rounding down: 20 gives 5 at level 2 and 0 at level 5, which is
    // raised to 1. Levels outside 0 to 30 are not shifted, because shifting an int by a negative
    // count or by its full width is undefined; they also give 1.
    const int s = level >= 0 && level < 31 ? size >> level : 0;
    return s > 0 ? s : 1;
}

void D3D9Texture2D::CopyToLockedRect(int pitch, void* bits, const void* pixels, PixelFormat format, int width,
                                     int height)
{
    bool compressed = false;
    // Refuses a format before any byte is written. The list is narrower than the size table, so
    // having a size there does not make a format uploadable.
    switch (format)
    {
    case PixelFormatRGBA8:
    case PixelFormatR16F:
    case PixelFormatR32F:
    case PixelFormatRGBA16F:
    case PixelFormatRGBA32F:
    case PixelFormatLuminance8:
        break;
    case PixelFormatDXT1:
    case PixelFormatDXT3:
    case PixelFormatDXT5:
        compressed = true;
        break;
    default:
        throw Exception("Texture2D::SetData(): Unsupported pixel format", ErrorPlatform);
    }
    const int bytes = GetBytesPerPixel(format);
    // A compressed level is stored in whole 4x4 blocks, also where it is smaller than a block.
    const int columns = compressed ? (width + 3) / 4 : width;
    const int rows = compressed ? (height + 3) / 4 : height;
    // The caller's rows follow each other without padding, while the locked rows are pitch bytes
    // apart, hence the two different steps in the loop. A 10x6 DXT1 level has 3 columns and 2 rows
    // of 8-byte blocks, so 24 bytes are copied per row and 48 are read in all.
    const size_t rowBytes = static_cast<size_t>(columns) * bytes;
    const unsigned char* from = static_cast<const unsigned char*>(pixels);
    unsigned char* to = static_cast<unsigned char*>(bits);
    for (int y = 0; y < rows; ++y, from += rowBytes, to += pitch)
    {
        if (format != PixelFormatRGBA8)
        {
            std::memcpy(to, from, rowBytes);
            continue;
        }
        // Red, green, blue, alpha in memory becomes Direct3D's blue, green, red, alpha.
        for (size_t x = 0; x < rowBytes; x += 4)
        {
            // The bytes 10, 20, 30, 40 are written as 30, 20, 10, 40.
            to[x] = from[x + 2];
            to[x + 1] = from[x + 1];
            to[x + 2] = from[x];
            to[x + 3] = from[x + 3];
        }
    }
}

void D3D9Texture2D::SetData(int level, const void* pixels, bool generateMips)
{
    // Renderable textures live in the default pool, where Direct3D does not let a render target's
    // levels be locked.
    if (renderable)
        throw Exception("SetData() not allowed on renderable textures", ErrorNotAllowed);
    D3DLOCKED_RECT locked = {};
    if (FAILED(texture->LockRect(static_cast<UINT>(level), &locked, nullptr, 0)))
        throw Exception("Error locking the texture", ErrorPlatform);
    try
    {
        // The pixels must fill the level, not the whole texture: level 1 of a 256x256 RGBA8
        // texture reads 128 * 128 * 4 = 65536 bytes.
        CopyToLockedRect(locked.Pitch, locked.pBits, pixels, format, LevelSize(width, level),
                         LevelSize(height, level));
    }
    catch (...)
    {
        // The copy throws on a format it refuses, and without this the level would stay locked.
        texture->UnlockRect(static_cast<UINT>(level));
        throw;
    }
    texture->UnlockRect(static_cast<UINT>(level));
    // Comes after the unlock, so that the smaller levels are built from the finished pixels.
    if (generateMips)
        texture->GenerateMipSubLevels();
}

void D3D9Texture2D::GenerateMips()
{
    texture->GenerateMipSubLevels();
}

Surface* D3D9Texture2D::GetSurface(int level)
{
    if (format == PixelFormatLuminance8)
        throw Exception("Can't get surfaces from PixelFormatLuminance8 textures", ErrorPlatform);
    // Also keeps the index inside the wrapper array. Its 16 entries cover the full chain of a
    // texture up to 32768 pixels wide or high.
    if (level < 0 || level >= MaxLevels)
        throw Exception("GetSurface(): unable to create surface", ErrorUnsupported);
    if (surfaces[level])
        return surfaces[level];
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(texture->GetSurfaceLevel(static_cast<UINT>(level), &surface)) || !surface)
        throw Exception("GetSurface(): unable to create surface", ErrorUnsupported);
    // GetSurfaceLevel returned a reference, which the wrapper takes over. Keeping the wrapper
    // means later calls for this level return the same object.
    surfaces[level] = new D3D9Surface(device, surface, renderable);
    return surfaces[level];
}

} // namespace Graphics
} // namespace Korvan
