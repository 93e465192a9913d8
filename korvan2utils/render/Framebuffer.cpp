// Framebuffer handles: locking a pooled instance, binding it as render target or texture, and the
// instances' GPU resources.
#include "korvan2utils/render/Framebuffer.h"

#include "korvan/core/Exception.h"
#include "korvan/math/Rect.h"
#include "korvan2utils/render/FramebufferProxy.h"

namespace Korvan
{
namespace Utils
{

// The texture is made in every case, but it is the render target itself only when multisample is
// below 1, where colorSurface is its level 0. With a sample count of 4, drawing goes to a separate
// surface and reaches the texture only through the copy in BindAsTexture.
Framebuffer::Instance::Instance(Graphics::Device* device, const Descriptor& descriptor)
    : descriptor(descriptor), texture(nullptr), colorSurface(nullptr), depthSurface(nullptr),
      multisampled(false), useCount(0)
{
    texture = device->CreateTexture2D(descriptor.width, descriptor.height, descriptor.format, true);
    try
    {
        if (descriptor.multisample < 1)
            colorSurface = texture->GetSurface(0);
        else
        {
            colorSurface = device->CreateSurface(descriptor.width, descriptor.height, descriptor.format,
                                                 descriptor.multisample);
            multisampled = true;
        }
        if (descriptor.depth)
            depthSurface =
                device->CreateSurface(descriptor.width, descriptor.height,
                                      Graphics::PixelFormatDepth24Stencil8, descriptor.multisample);
    }
    catch (...)
    {
        // The destructor does not run when a constructor throws, so the cleanup happens here.
        // multisampled is set only after CreateSurface has succeeded, so a failure of that call
        // leaves nothing but the texture to release. The depth surface is made last and never
        // needs releasing here.
        if (multisampled)
            colorSurface->Release();
        texture->Release();
        throw;
    }
}

Framebuffer::Instance::~Instance()
{
    if (depthSurface != nullptr)
        depthSurface->Release();
    // The level-0 surface belongs to the texture; only a separate multisampled target is ours.
    if (multisampled)
        colorSurface->Release();
    texture->Release();
}

Framebuffer::Framebuffer(int width, int height, int multisample, Graphics::PixelFormat format, bool depth,
                         bool generateMips)
    : proxy(FramebufferProxy::GetGlobal()), descriptor(width, height, multisample, format, depth),
      generateMips(generateMips), instance(nullptr), bindState(BindStateNone), resolvePending(false)
{
    // Registering lets the proxy's destructor find this handle and detach it.
    proxy->framebuffers.Add(this);
}

Framebuffer::~Framebuffer()
{
    if (proxy == nullptr)
        return;
    // Detach clears the proxy member, so the pool is kept in a local for the removal from its
    // list.
    FramebufferProxy* pool = proxy;
    Detach();
    pool->framebuffers.RemoveAt(pool->framebuffers.IndexOf(this));
}

// Shared by the destructor and by the proxy's own destructor. Taking the handle off the pool's
// list is left to the caller, since the proxy has already popped it.
void Framebuffer::Detach()
{
    if (instance != nullptr)
    {
        // Only a render target binding involves the device and the proxy's flag; a texture binding
        // is just this handle's state, reset below.
        if (bindState == BindStateFramebuffer)
        {
            try
            {
                proxy->device->SetRenderTargets(0, nullptr, nullptr);
            }
            catch (...)
            {
                // Nothing to report to; the proxy is free for the next bind either way.
            }
            proxy->bound = false;
        }
        instance->useCount--;
        instance = nullptr;
    }
    bindState = BindStateNone;
    proxy = nullptr;
}

void Framebuffer::Lock()
{
    if (instance != nullptr)
        throw Exception("Framebuffer::Lock(): Allready locked");
    // The pool went before this handle did.
    if (proxy == nullptr)
        throw Exception("FramebufferProxy::GetGlobal(): No global framebuffer proxy set");
    for (int i = 0; i < proxy->instances.GetCount(); i++)
    {
        Instance* candidate = proxy->instances[i];
        // Equal descriptors share instances over time, never at once. The two temporaries of
        // Filters::Blur are locked together, so the first blur at a given size gives each its own
        // instance, and a later one at that size can find both free again. generateMips is not
        // compared.
        if (proxy->descriptors[i] == descriptor && candidate->useCount < 1)
        {
            candidate->useCount++;
            instance = candidate;
            return;
        }
    }
    // Made before anything is appended, so a device failure leaves the pool as it was.
    Instance* created = new Instance(proxy->device, descriptor);
    // Both arrays must stay the same length, as the search above pairs them by index. If the
    // second Add fails, the descriptor just added is popped, and the outer handler deletes the
    // instance.
    try
    {
        proxy->descriptors.Add(descriptor);
        try
        {
            proxy->instances.Add(created);
        }
        catch (...)
        {
            proxy->descriptors.Pop();
            throw;
        }
    }
    catch (...)
    {
        delete created;
        throw;
    }
    created->useCount = 1;
    instance = created;
}

void Framebuffer::Unlock()
{
    if (instance == nullptr)
        throw Exception("Framebuffer::Unlock(): Not locked");
    // A free instance can be taken by another framebuffer at once, so it must not go back while
    // still bound here.
    if (bindState != BindStateNone)
        throw Exception("Framebuffer::Unlock(): Can not unlock while bound");
    // Its contents stay: the next framebuffer that takes the instance sees them.
    instance->useCount--;
    instance = nullptr;
}

void Framebuffer::Clear(int flags, float red, float green, float blue, float alpha, float depth, int stencil)
{
    if (instance == nullptr)
        return;
    // This throws when any framebuffer of the proxy, this one included, is already the render
    // target, so Clear belongs outside a bind.
    BindAsFramebuffer();
    try
    {
        proxy->device->Clear(flags, red, green, blue, alpha, depth, stencil);
    }
    catch (...)
    {
        // Without this, the proxy's bound flag would stay set and every later bind as render
        // target would be refused.
        UnbindAsFramebuffer();
        throw;
    }
    UnbindAsFramebuffer();
}

void Framebuffer::BindAsFramebuffer()
{
    if (instance == nullptr)
        throw Exception("Framebuffer::BindAsFramebuffer(): Must be locked first");
    if (bindState == BindStateTexture)
        throw Exception("Framebuffer::BindAsFramebuffer(): Allready bound as texture");
    if (bindState == BindStateFramebuffer)
        throw Exception("Framebuffer::BindAsFramebuffer(): Allready bound as framebuffer");
    if (proxy->bound)
        throw Exception("Framebuffer::BindAsFramebuffer(): Another framebuffer is currently bound");
    Graphics::Surface* targets[1] = {instance->colorSurface};
    proxy->device->SetRenderTargets(1, targets, instance->depthSurface);
    // State changes only after the device call, so a throw there leaves both handle and proxy
    // unbound.
    bindState = BindStateFramebuffer;
    resolvePending = true;
    proxy->bound = true;
}

void Framebuffer::UnbindAsFramebuffer()
{
    // No check for a held instance is needed: binding requires one, and Unlock refuses while
    // bound.
    if (bindState != BindStateFramebuffer)
        throw Exception("Framebuffer::UnbindAsFramebuffer(): Not bound");
    proxy->device->SetRenderTargets(0, nullptr, nullptr);
    bindState = BindStateNone;
    proxy->bound = false;
}

Graphics::Texture2D* Framebuffer::BindAsTexture()
{
    if (instance == nullptr)
        throw Exception("Framebuffer::BindAsTexture(): Must be locked first");
    if (bindState == BindStateFramebuffer)
        throw Exception("Framebuffer::BindAsTexture(): Can not bind as texture while bound as framebuffer");
    if (bindState == BindStateTexture)
        throw Exception("Framebuffer::BindAsTexture(): Already bound as texture");
    // The copy comes before the mips, which are built from the level 0 it fills. Without
    // multisampling the drawing went straight into level 0 and there is nothing to copy.
    if (resolvePending && instance->multisampled)
    {
        const Math::Rect whole(0, 0, descriptor.width, descriptor.height);
        instance->texture->GetSurface(0)->Copy(instance->colorSurface, whole, whole,
                                               Graphics::FilterModePoint);
    }
    if (generateMips)
        instance->texture->GenerateMips();
    // Set last, so a failed copy or mip generation leaves the handle unbound and still unlockable.
    bindState = BindStateTexture;
    return instance->texture;
}

void Framebuffer::UnbindAsTexture()
{
    if (instance == nullptr)
        throw Exception("Framebuffer::UnbindAsTexture(): Must be locked first");
    if (bindState != BindStateTexture)
        throw Exception("Framebuffer::UnbindAsTexture(): Not locked as texture");
    // The texture stays wherever the caller set it.
    bindState = BindStateNone;
}

} // namespace Utils
} // namespace Korvan
