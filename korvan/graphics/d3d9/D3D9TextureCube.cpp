// Cube textures of the Direct3D 9 backend: creation, uploads of one face level, mipmaps and face surfaces.
#include "korvan/graphics/d3d9/D3D9TextureCube.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/d3d9/D3D9Conversions.h"

namespace Korvan
{
namespace Graphics
{

using namespace D3D9Conversions;

// Creates a cube texture, fills single face levels through a lock, and hands out surface wrappers
// that are made on first request and kept until destruction. Uploads and surface requests both
// translate the engine's face number first, which also rejects a bad face before anything is
// locked or indexed. Uploads are refused for renderable textures.
D3D9TextureCube::D3D9TextureCube(IDirect3DDevice9* device, int edge, PixelFormat format, bool renderable)
    : edge(edge), format(format), texture(nullptr), renderable(renderable), surfaces(), device(device)
{
    const D3DFORMAT d3dFormat = ToD3DFormat(format);
    const BufferPlacement placement = ToD3DTexturePlacement(format, renderable);
    const HRESULT result = device->CreateCubeTexture(static_cast<UINT>(edge), 0, placement.usage, d3dFormat,
                                                     placement.pool, &texture, nullptr);
    if (FAILED(result) || !texture)
    {
        texture = nullptr;
        throw Exception(TextureCreationMessage(result, false), ErrorPlatform);
    }
}

D3D9TextureCube::~D3D9TextureCube()
{
    // Slots start out null and are filled by GetSurface, so only the levels that were asked for
    // have a wrapper to release.
    for (auto& face : surfaces)
        for (D3D9Surface* surface : face)
            if (surface)
                surface->Release();
    if (texture)
        texture->Release();
}

D3DCUBEMAP_FACES D3D9TextureCube::ToD3DCubeFace(CubeFace face)
{
    // Indexed by the engine's face number: 3 gives the negative X face, which Direct3D itself
    // numbers 1. The entries must stay in the engine's order.
    static const D3DCUBEMAP_FACES table[] = {D3DCUBEMAP_FACE_POSITIVE_X, D3DCUBEMAP_FACE_POSITIVE_Y,
                                             D3DCUBEMAP_FACE_POSITIVE_Z, D3DCUBEMAP_FACE_NEGATIVE_X,
                                             D3DCUBEMAP_FACE_NEGATIVE_Y, D3DCUBEMAP_FACE_NEGATIVE_Z};
    if (face < 0 || face >= FaceCount)
        throw Exception("Invalid cube face enum", ErrorEnumeration);
    return table[face];
}

void D3D9TextureCube::SetData(CubeFace face, int level, const void* pixels, bool generateMips)
{
    if (renderable)
        throw Exception("SetData() not allowed on renderable textures", ErrorNotAllowed);
    const D3DCUBEMAP_FACES d3dFace = ToD3DCubeFace(face);
    D3DLOCKED_RECT locked = {};
    if (FAILED(texture->LockRect(d3dFace, static_cast<UINT>(level), &locked, nullptr, 0)))
        throw Exception("Error locking the texture", ErrorPlatform);
    // Cube faces are square, so one size serves as both width and height of the level.
    const int size = D3D9Texture2D::LevelSize(edge, level);
    // The level must be unlocked even when the copy throws; the exception then continues to the
    // caller.
    try
    {
        D3D9Texture2D::CopyToLockedRect(locked.Pitch, locked.pBits, pixels, format, size, size);
    }
    catch (...)
    {
        texture->UnlockRect(d3dFace, static_cast<UINT>(level));
        throw;
    }
    texture->UnlockRect(d3dFace, static_cast<UINT>(level));
    if (generateMips)
        texture->GenerateMipSubLevels();
}

void D3D9TextureCube::GenerateMips()
{
    texture->GenerateMipSubLevels();
}

Surface* D3D9TextureCube::GetSurface(CubeFace face, int level)
{
    const D3DCUBEMAP_FACES d3dFace = ToD3DCubeFace(face);
    if (level < 0 || level >= MaxLevels)
        throw Exception("GetSurface(): unable to get cube face surface", ErrorUnsupported);
    // A reference to the slot, so the assignment below fills the cache. If Direct3D refuses the
    // level, the slot stays null and a later call tries again.
    D3D9Surface*& cached = surfaces[face][level];
    if (cached)
        return cached;
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(texture->GetCubeMapSurface(d3dFace, static_cast<UINT>(level), &surface)) || !surface)
        throw Exception("GetSurface(): unable to get cube face surface", ErrorUnsupported);
    cached = new D3D9Surface(device, surface, renderable);
    // No reference is added for the caller: the cache keeps the one that the destructor releases.
    return cached;
}

} // namespace Graphics
} // namespace Korvan
