// The factory of the Direct3D 9 backend.
#include "korvan/graphics/d3d9/DX9DeviceFactory.h"

#include "korvan/graphics/d3d9/D3D9Device.h"

namespace Korvan
{
namespace Graphics
{

DX9DeviceFactory* DX9DeviceFactory::Create()
{
    return new DX9DeviceFactory();
}

Device* DX9DeviceFactory::CreateDevice(Window* window, DepthStencilFormat depthStencilFormat,
                                       int multisamples, int flags)
{
    return D3D9Device::Create(window, depthStencilFormat, multisamples, flags);
}

} // namespace Graphics
} // namespace Korvan
