// Surfaces: renderbuffers of their own, texture levels and the device's default surfaces.
#include "compat/d3d9/Surface9.h"

#include "compat/d3d9/Resource9.h"
#include "compat/d3d9/TextureStorage.h"

namespace compat
{
// Wraps either a renderbuffer or one face and level of a texture behind the same surface
// interface, and the calls branch on which of the two is present. Lifetime follows the container:
// with one, references are passed on to it and its owner ends the surface through Destroy; without
// one, the surface counts for itself and holds a reference on the device until it is deleted.
// Creation reads GL's error state to learn whether the allocation worked, so older errors are
// drained first.
Surface9* Surface9::CreateRenderbuffer(Device9* device, IUnknown* container, UINT width, UINT height,
                                       const FormatInfo* format, UINT samples, DWORD usage, HRESULT& result)
{
    while (glGetError() != GL_NO_ERROR)
    {
    }
    Surface9* s = new Surface9();
    s->device = device;
    s->container = container;
    s->width = width;
    s->height = height;
    s->samples = samples;
    s->usage = usage;
    s->format = format;
    if (!container)
        DeviceAddRef(device);
    glGenRenderbuffers(1, &s->renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, s->renderbuffer);
    if (samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format->internalFormat, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format->internalFormat, width, height);
    GLenum error = glGetError();
    if (error != GL_NO_ERROR)
    {
        // The surface is deleted through the normal destructor, which releases the device when
        // there is no container. The references taken and given back balance in both cases.
        result = error == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_INVALIDCALL;
        s->container = nullptr;
        if (container)
            DeviceAddRef(device); // the destructor gives back the reference of a surface of its own
        delete s;
        return nullptr;
    }
    result = D3D_OK;
    return s;
}

Surface9::Surface9(Device9* device, TextureStorage* texture, UINT face, UINT level)
    : device(device), container(texture->Container()), texture(texture), face(face), level(level),
      width(texture->Width(level)), height(texture->Height(level)), usage(texture->Usage()),
      pool(texture->Pool()), format(texture->Format())
{
}

Surface9::~Surface9()
{
    if (renderbuffer)
        glDeleteRenderbuffers(1, &renderbuffer);
    // Must precede DeviceRelease, which may give up the last reference to the device.
    DeviceForget(device, this);
    if (!container)
        DeviceRelease(device);
}

ULONG Surface9::AddRef()
{
    return container ? container->AddRef() : ++references;
}

ULONG Surface9::Release()
{
    if (container)
        return container->Release();
    // The count is kept in a local because the member is gone after the delete.
    ULONG left = --references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT Surface9::GetDevice(IDirect3DDevice9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = DeviceInterface(device);
    DeviceAddRef(device);
    return D3D_OK;
}

HRESULT Surface9::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = format->format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage;
    desc->Pool = pool;
    // Sample counts of 0 and 1 both report no multisampling.
    desc->MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(samples > 1 ? samples : 0);
    desc->MultiSampleQuality = 0;
    desc->Width = width;
    desc->Height = height;
    return D3D_OK;
}

// Only texture levels can be locked, and volume levels are refused. A null rect is passed on as a
// null box.
HRESULT Surface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (!locked || !texture || texture->Target() == GL_TEXTURE_3D)
        return D3DERR_INVALIDCALL;
    D3DBOX box{};
    if (rect)
    {
        // Checked before the casts, as -1 would turn into 4294967295.
        if (rect->left < 0 || rect->top < 0)
            return D3DERR_INVALIDCALL;
        box = {static_cast<UINT>(rect->left),
               static_cast<UINT>(rect->top),
               static_cast<UINT>(rect->right),
               static_cast<UINT>(rect->bottom),
               0,
               1};
    }
    INT slice = 0;
    return texture->Lock(face, level, rect ? &box : nullptr, locked->Pitch, slice, locked->pBits, flags);
}

HRESULT Surface9::UnlockRect()
{
    return texture ? texture->Unlock(face, level) : D3DERR_INVALIDCALL;
}

void Surface9::Attach(GLenum framebuffer, GLenum colourAttachment) const
{
    // A depth format ignores the colour attachment passed in and picks its own point, so callers
    // can pass the same argument for either kind.
    const GLenum attachment = format->depth ? DepthAttachment() : colourAttachment;
    if (renderbuffer)
        glFramebufferRenderbuffer(framebuffer, attachment, GL_RENDERBUFFER, renderbuffer);
    else
        glFramebufferTexture2D(framebuffer, attachment, texture->FaceTarget(face), texture->Texture(),
                               static_cast<GLint>(level));
}

// Does nothing for a renderbuffer, which has no lower levels.
void Surface9::MarkWritten() const
{
    if (texture)
        texture->MarkWritten(face, level);
}
} // namespace compat
