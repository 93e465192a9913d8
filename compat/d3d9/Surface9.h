// A Direct3D surface: a render target or depth-stencil surface of its own (a GL renderbuffer), one level
// (and face) of a texture, or the device's back buffer and automatic depth-stencil surface. A surface
// that belongs to a container counts its references on the container, as Direct3D's do.
#pragma once

#include "compat/d3d9/FormatTable.h"
#include "compat/d3d9/d3d9.h"

namespace compat
{
class Device9;
class TextureStorage;

class Surface9 : public IDirect3DSurface9
{
public:
    // A surface of its own; container is the device for the device's own surfaces, else null.
    static Surface9* CreateRenderbuffer(Device9* device, IUnknown* container, UINT width, UINT height,
                                        const FormatInfo* format, UINT samples, DWORD usage, HRESULT& result);
    // A level of a texture (face is 0 but for cube textures).
    Surface9(Device9* device, TextureStorage* texture, UINT face, UINT level);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    // Attaches the surface to the bound framebuffer of the target (colour attachments take their index).
    void Attach(GLenum framebuffer, GLenum colourAttachment) const;
    GLenum DepthAttachment() const
    {
        return format->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    }
    // Rendering or copying into a texture level makes its lower levels stale.
    void MarkWritten() const;

    UINT Width() const { return width; }
    UINT Height() const { return height; }
    UINT Samples() const { return samples; }
    DWORD Usage() const { return usage; }
    const FormatInfo* Format() const { return format; }
    TextureStorage* Texture() const { return texture; }
    // Destroys a surface that belongs to the device or a texture (their owners call it).
    void Destroy() { delete this; }

private:
    Surface9() = default;
    ~Surface9();

    Device9* device = nullptr;
    IUnknown* container = nullptr;
    TextureStorage* texture = nullptr;
    UINT face = 0, level = 0;
    GLuint renderbuffer = 0;
    UINT width = 0, height = 0, samples = 0;
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    const FormatInfo* format = nullptr;
    ULONG references = 1;
};
} // namespace compat
