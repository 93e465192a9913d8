// The factory of the Direct3D 9 backend, handed to the application by the launcher's "Direct3D 9" entry.
#pragma once

#include "korvan/graphics/Device.h"

namespace Korvan
{
namespace Graphics
{

class DX9DeviceFactory : public Device::Factory
{
public:
    static DX9DeviceFactory* Create();

    DX9DeviceFactory() {}
    virtual ~DX9DeviceFactory() {}

    // A new D3D9Device on the window; flags of GraphicsFlags.
    virtual Device* CreateDevice(Window* window, DepthStencilFormat depthStencilFormat, int multisamples,
                                 int flags);
};

} // namespace Graphics
} // namespace Korvan
