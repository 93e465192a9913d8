// An off-screen render target: a handle that describes the target it wants and holds a pooled instance of
// the framebuffer proxy only while it is locked. A locked framebuffer is bound as the device's render
// target, bound as a texture, or neither.
#pragma once

#include "korvan/graphics/Device.h"
#include "korvan/graphics/Enumerations.h"
#include "korvan/graphics/Surface.h"
#include "korvan/graphics/Texture2D.h"

namespace Korvan
{
namespace Utils
{

class FramebufferProxy;

class Framebuffer
{
public:
    struct Descriptor
    {
        Descriptor() : width(0), height(0), multisample(0), format(Graphics::PixelFormatRGBA8), depth(false)
        {
        }
        Descriptor(int width, int height, int multisample, Graphics::PixelFormat format, bool depth)
            : width(width), height(height), multisample(multisample), format(format), depth(depth)
        {
        }

        bool operator==(const Descriptor& other) const
        {
            return width == other.width && height == other.height && multisample == other.multisample &&
                   format == other.format && depth == other.depth;
        }
        bool operator!=(const Descriptor& other) const { return !(*this == other); }

        int width;
        int height;
        // Sample count; below 1 means no multisampling.
        int multisample;
        Graphics::PixelFormat format;
        // Whether a depth-stencil surface comes with the target.
        bool depth;
    };

    // The GPU resources for one descriptor, owned by the proxy's pool.
    struct Instance
    {
        // Creates the resources on the device; a failure gives back what was already made.
        Instance(Graphics::Device* device, const Descriptor& descriptor);
        ~Instance();

        Instance(const Instance&) = delete;
        Instance& operator=(const Instance&) = delete;

        Descriptor descriptor;
        Graphics::Texture2D* texture;
        // The texture's level 0, or a separate multisampled render target.
        Graphics::Surface* colorSurface;
        // Null without depth.
        Graphics::Surface* depthSurface;
        bool multisampled;
        // 0 while free, 1 while a framebuffer holds it.
        int useCount;
    };

    // Takes the global framebuffer proxy, so it throws when there is none.
    Framebuffer(int width, int height, int multisample, Graphics::PixelFormat format, bool depth,
                bool generateMips);
    // Gives a held instance back to the pool, unbinding it first when it is the render target. A
    // framebuffer that outlives its proxy holds nothing by then (the proxy detached it).
    ~Framebuffer();

    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    void Lock();
    void Unlock();
    // Flags and values of Device::Clear; nothing when not locked.
    void Clear(int flags, float red, float green, float blue, float alpha, float depth, int stencil);
    void BindAsFramebuffer();
    void UnbindAsFramebuffer();
    Graphics::Texture2D* BindAsTexture();
    void UnbindAsTexture();

    // The size of the target it describes, locked or not.
    int GetWidth() const { return descriptor.width; }
    int GetHeight() const { return descriptor.height; }
    Graphics::PixelFormat GetFormat() const { return descriptor.format; }

private:
    friend class FramebufferProxy;

    enum BindState
    {
        BindStateNone = 0,
        BindStateFramebuffer = 1,
        BindStateTexture = 2
    };

    // Gives the instance back (unbinding it first as render target) and leaves the proxy; null from
    // then on, and Lock refuses.
    void Detach();

    FramebufferProxy* proxy;
    Descriptor descriptor;
    // Regenerate the texture's mip chain whenever it is bound as a texture.
    bool generateMips;
    // Null while unlocked.
    Instance* instance;
    BindState bindState;
    // Set by the first bind as render target and never cleared: from then on every bind as texture
    // resolves a multisampled target.
    bool resolvePending;
};

} // namespace Utils
} // namespace Korvan
