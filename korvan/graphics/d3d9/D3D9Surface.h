// A Direct3D 9 surface: a render target, a depth-stencil surface, a texture level or the back buffer.
#pragma once

#include "compat/d3d9/d3d9.h"
#include "korvan/graphics/Surface.h"

namespace Korvan
{
namespace Graphics
{

class D3D9Surface : public Surface
{
public:
    // Takes over the reference that comes with the surface.
    D3D9Surface(IDirect3DDevice9* device, IDirect3DSurface9* surface, bool renderable);
    virtual ~D3D9Surface();

    virtual void Copy(Surface* source, Math::Rect sourceRect, Math::Rect destRect, FilterMode filter);
    virtual int GetWidth();
    virtual int GetHeight();

    IDirect3DSurface9* GetD3DSurface() const { return surface; }
    bool IsRenderable() const { return renderable; }

private:
    IDirect3DDevice9* device;
    IDirect3DSurface9* surface;
    bool renderable;
};

} // namespace Graphics
} // namespace Korvan
