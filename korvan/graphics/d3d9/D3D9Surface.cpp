// Surfaces of the Direct3D 9 backend and their stretching copy.
#include "korvan/graphics/d3d9/D3D9Surface.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/d3d9/D3D9Conversions.h"

namespace Korvan
{
namespace Graphics
{

using namespace D3D9Conversions;

// Wraps one Direct3D surface, which it owns and releases, together with a device pointer on which
// it takes no reference. Copy runs on the destination and pulls from another wrapper through the
// device's StretchRect. The size is not stored but asked of Direct3D at each call.
D3D9Surface::D3D9Surface(IDirect3DDevice9* device, IDirect3DSurface9* surface, bool renderable)
    : device(device), surface(surface), renderable(renderable)
{
}

D3D9Surface::~D3D9Surface()
{
    if (surface)
        surface->Release();
}

void D3D9Surface::Copy(Surface* source, Math::Rect sourceRect, Math::Rect destRect, FilterMode filter)
{
    // The cast is unchecked, so the source must come from this backend.
    D3D9Surface* from = static_cast<D3D9Surface*>(source);
    if (!renderable || !from || !from->renderable)
        throw Exception("Surface::Copy(): Source and destination surfaces must be renderable",
                        ErrorNotAllowed);
    static const D3DTEXTUREFILTERTYPE filters[] = {D3DTEXF_NONE, D3DTEXF_POINT, D3DTEXF_LINEAR};
    // The filter is the index into the table above, so its range has to be checked before the
    // lookup.
    if (filter < 0 || filter > FilterModeLinear)
        throw Exception("Surface::Copy(): Illegal filter mode enum", ErrorEnumeration);
    const RECT s = {sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom};
    const RECT d = {destRect.left, destRect.top, destRect.right, destRect.bottom};
    // The rectangles may differ in size: 64x64 copied to 128x128 is enlarged with the chosen
    // filter.
    if (FAILED(device->StretchRect(from->surface, &s, surface, &d, filters[filter])))
        throw Exception("Surface::Copy(): Unable to perform the copy operation", ErrorUnsupported);
}

int D3D9Surface::GetWidth()
{
    // Zeroed first, so that a failed GetDesc yields a width of 0 and not a random number.
    D3DSURFACE_DESC desc = {};
    surface->GetDesc(&desc);
    return static_cast<int>(desc.Width);
}

int D3D9Surface::GetHeight()
{
    D3DSURFACE_DESC desc = {};
    surface->GetDesc(&desc);
    return static_cast<int>(desc.Height);
}

} // namespace Graphics
} // namespace Korvan
