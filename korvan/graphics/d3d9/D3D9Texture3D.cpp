// Volume textures of the Direct3D 9 backend.
#include "korvan/graphics/d3d9/D3D9Texture3D.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/d3d9/D3D9Conversions.h"

namespace Korvan
{
namespace Graphics
{

using namespace D3D9Conversions;

// Creates a volume texture on the device and owns it until destruction. The constructor turns the
// engine format and the renderable flag into Direct3D settings, and throws if creation fails, so a
// completed object holds a texture. Mip generation is passed on to Direct3D, while uploads and
// surface requests end in an exception.
D3D9Texture3D::D3D9Texture3D(IDirect3DDevice9* device, int width, int height, int depth, PixelFormat format,
                             bool renderable)
    : width(width), height(height), depth(depth), format(format), texture(nullptr), renderable(renderable)
{
    const D3DFORMAT d3dFormat = ToD3DFormat(format);
    const BufferPlacement placement = ToD3DTexturePlacement(format, renderable);
    const HRESULT result = device->CreateVolumeTexture(static_cast<UINT>(width), static_cast<UINT>(height),
                                                       static_cast<UINT>(depth), 0, placement.usage,
                                                       d3dFormat, placement.pool, &texture, nullptr);
    if (FAILED(result) || !texture)
    {
        texture = nullptr;
        throw Exception(TextureCreationMessage(result, false), ErrorPlatform);
    }
}

D3D9Texture3D::~D3D9Texture3D()
{
    if (texture)
        texture->Release();
}

void D3D9Texture3D::SetData(int, const void*, bool)
{
    // Tested first so that a renderable texture reports ErrorNotAllowed; other volumes get
    // ErrorUnsupported. Neither path reads the arguments.
    if (renderable)
        throw Exception("SetData() not allowed on renderable textures", ErrorNotAllowed);
    throw Exception("3d textures SetData not implemented", ErrorUnsupported);
}

void D3D9Texture3D::GenerateMips()
{
    texture->GenerateMipSubLevels();
}

Surface* D3D9Texture3D::GetSurface(int, int)
{
    throw Exception("Can not get surfaces from 3d-textures", ErrorUnsupported);
}

} // namespace Graphics
} // namespace Korvan
