// The framebuffer pool and the program-wide proxy that every framebuffer takes at construction.
#include "korvan2utils/render/FramebufferProxy.h"

#include "korvan/core/Exception.h"

namespace Korvan
{
namespace Utils
{

namespace
{
FramebufferProxy* globalProxy = nullptr;
}

FramebufferProxy::FramebufferProxy(Graphics::Device* device) : device(device), bound(false)
{
    SetGlobal(this);
}

FramebufferProxy::~FramebufferProxy()
{
    // Framebuffers that outlive the pool give their instances back now and keep no pointer to it.
    while (framebuffers.GetCount() > 0)
        framebuffers.Pop()->Detach();
    for (int i = 0; i < instances.GetCount(); i++)
        delete instances[i];
    if (globalProxy == this)
        globalProxy = nullptr;
}

FramebufferProxy* FramebufferProxy::GetGlobal()
{
    if (globalProxy == nullptr)
        throw Exception("FramebufferProxy::GetGlobal(): No global framebuffer proxy set");
    return globalProxy;
}

void FramebufferProxy::SetGlobal(FramebufferProxy* proxy)
{
    globalProxy = proxy;
}

Graphics::Device* FramebufferProxy::GetGraphicsDevice()
{
    return device;
}

int FramebufferProxy::GetInstanceCount()
{
    return instances.GetCount();
}

Graphics::Texture2D* FramebufferProxy::GetInstanceTexture(int index)
{
    return instances[index]->texture;
}

} // namespace Utils
} // namespace Korvan
