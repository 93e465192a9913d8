// Conversion of depth-stencil descriptors and the render states they set.
#include "korvan/graphics/d3d9/D3D9DepthStencilState.h"

#include "korvan/graphics/d3d9/D3D9Conversions.h"

namespace Korvan
{
namespace Graphics
{

using namespace D3D9Conversions;

// Converts a depth-stencil descriptor at construction into the values that Apply later writes to
// the device's render states. The depth fields are converted in any case, the stencil fields only
// with stencil enabled. Apply reads the two enable values first and sets the details of a group
// only when that group is on.
D3D9DepthStencilState::D3D9DepthStencilState(const DepthStencilStateDescriptor& descriptor)
    : stencilFunction(0), stencilReference(0), stencilWriteMask(0), stencilReadMask(0), stencilFail(0),
      stencilDepthFail(0), stencilPass(0)
{
    depthEnable = descriptor.depthTest ? 1 : 0;
    // An out-of-range depth function throws here even when the depth test is off.
    depthFunction = ToD3DCompare(descriptor.depthFunction);
    depthWrite = descriptor.depthWrite ? 1 : 0;
    stencilEnable = descriptor.stencilEnabled ? 1 : 0;
    // The stencil fields then keep the zeros of the initialiser list, and Apply does not read
    // them.
    if (!descriptor.stencilEnabled)
        return;
    stencilFunction = ToD3DCompare(descriptor.stencilFunction);
    stencilReference = static_cast<DWORD>(descriptor.stencilReference);
    stencilWriteMask = descriptor.stencilWriteMask;
    stencilReadMask = descriptor.stencilReadMask;
    stencilFail = ToD3DStencilOperation(descriptor.stencilFailOperation);
    stencilDepthFail = ToD3DStencilOperation(descriptor.stencilDepthFailOperation);
    stencilPass = ToD3DStencilOperation(descriptor.stencilPassOperation);
}

void D3D9DepthStencilState::Apply(IDirect3DDevice9* device) const
{
    device->SetRenderState(D3DRS_ZENABLE, depthEnable);
    // Direct3D neither tests nor writes depth while D3DRS_ZENABLE is off, so older values left in
    // these two states have no effect.
    if (depthEnable)
    {
        device->SetRenderState(D3DRS_ZFUNC, depthFunction);
        device->SetRenderState(D3DRS_ZWRITEENABLE, depthWrite);
    }
    device->SetRenderState(D3DRS_STENCILENABLE, stencilEnable);
    if (stencilEnable)
    {
        device->SetRenderState(D3DRS_STENCILFUNC, stencilFunction);
        device->SetRenderState(D3DRS_STENCILREF, stencilReference);
        device->SetRenderState(D3DRS_STENCILWRITEMASK, stencilWriteMask);
        device->SetRenderState(D3DRS_STENCILMASK, stencilReadMask);
        device->SetRenderState(D3DRS_STENCILFAIL, stencilFail);
        device->SetRenderState(D3DRS_STENCILZFAIL, stencilDepthFail);
        device->SetRenderState(D3DRS_STENCILPASS, stencilPass);
    }
}

} // namespace Graphics
} // namespace Korvan
