// The pool of framebuffer instances on one device. Instances stay in the pool until the proxy goes; a
// framebuffer takes the first free one with an equal descriptor or has a new one made.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Object.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan2utils/render/Framebuffer.h"

namespace Korvan
{
namespace Utils
{

class FramebufferProxy : public Object
{
public:
    // Makes itself the global proxy, replacing any earlier one.
    explicit FramebufferProxy(Graphics::Device* device);
    // Releases every instance with its texture and surfaces.
    virtual ~FramebufferProxy();

    FramebufferProxy(const FramebufferProxy&) = delete;
    FramebufferProxy& operator=(const FramebufferProxy&) = delete;

    static FramebufferProxy* GetGlobal();
    static void SetGlobal(FramebufferProxy* proxy);

    Graphics::Device* GetGraphicsDevice();
    int GetInstanceCount();
    // No bounds check: index from 0 to the count minus 1.
    Graphics::Texture2D* GetInstanceTexture(int index);

private:
    friend class Framebuffer;

    // Parallel, in creation order: entry i of the first is the descriptor of entry i of the second.
    Array<Framebuffer::Descriptor> descriptors;
    Array<Framebuffer::Instance*> instances;
    // Every framebuffer made on this proxy that still exists, detached when the proxy goes first.
    Array<Framebuffer*> framebuffers;
    Graphics::Device* device;
    // True while one of this proxy's framebuffers is the device's render target.
    bool bound;
};

} // namespace Utils
} // namespace Korvan
