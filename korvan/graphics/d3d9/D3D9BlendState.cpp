// Conversion of blend descriptors and the render states they set.
#include "korvan/graphics/d3d9/D3D9BlendState.h"

#include "korvan/graphics/d3d9/D3D9Conversions.h"

namespace Korvan
{
namespace Graphics
{

using namespace D3D9Conversions;

// Turns a blend descriptor into ready Direct3D 9 values once, at construction, so that Apply only
// copies them into render states. The write mask is built in either case, the factors only with
// blending enabled.
D3D9BlendState::D3D9BlendState(const BlendStateDescriptor& descriptor)
    : writeMask(0), srcBlend(0), dstBlend(0), srcBlendAlpha(0), dstBlendAlpha(0), enabled(false)
{
    // Each writable channel adds its own bit; with none chosen the mask stays 0 and no channel of
    // the target is written.
    if (descriptor.writeRed)
        writeMask |= D3DCOLORWRITEENABLE_RED;
    if (descriptor.writeGreen)
        writeMask |= D3DCOLORWRITEENABLE_GREEN;
    if (descriptor.writeBlue)
        writeMask |= D3DCOLORWRITEENABLE_BLUE;
    if (descriptor.writeAlpha)
        writeMask |= D3DCOLORWRITEENABLE_ALPHA;
    if (descriptor.enabled)
    {
        srcBlend = ToD3DBlend(descriptor.srcOperand);
        dstBlend = ToD3DBlend(descriptor.dstOperand);
        srcBlendAlpha = ToD3DBlend(descriptor.srcAlphaOperand);
        dstBlendAlpha = ToD3DBlend(descriptor.dstAlphaOperand);
        enabled = true;
    }
}

void D3D9BlendState::Apply(IDirect3DDevice9* device) const
{
    device->SetRenderState(D3DRS_COLORWRITEENABLE, writeMask);
    if (!enabled)
    {
        // The factor states keep their older values here; they have no effect while blending is
        // off.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        return;
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, srcBlend);
    device->SetRenderState(D3DRS_DESTBLEND, dstBlend);
    // Without this state Direct3D would blend alpha with the colour factors and ignore the two set
    // below.
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLENDALPHA, srcBlendAlpha);
    device->SetRenderState(D3DRS_DESTBLENDALPHA, dstBlendAlpha);
}

} // namespace Graphics
} // namespace Korvan
