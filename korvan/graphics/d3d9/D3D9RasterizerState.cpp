// Conversion of rasterizer descriptors and the render states they set.
#include "korvan/graphics/d3d9/D3D9RasterizerState.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/d3d9/D3D9Conversions.h"

#include <cstring>

namespace Korvan
{
namespace Graphics
{

using namespace D3D9Conversions;

D3D9RasterizerState::D3D9RasterizerState(const RasterizerStateDescriptor& descriptor)
    : pointSize(descriptor.pointSize), secondSize(descriptor.secondSize), scissorTest(descriptor.scissorTest)
{
    // Direct3D names the winding that is culled, so culling the front faces of counter-clockwise-front
    // geometry culls counter-clockwise triangles.
    const bool counterClockwise = descriptor.frontFaceCounterClockwise != 0;
    switch (descriptor.cullFace)
    {
    case CullFaceNone:
        cullMode = D3DCULL_NONE;
        break;
    case CullFaceFront:
        cullMode = counterClockwise ? D3DCULL_CCW : D3DCULL_CW;
        break;
    case CullFaceBack:
        cullMode = counterClockwise ? D3DCULL_CW : D3DCULL_CCW;
        break;
    default:
        throw Exception("Invalid cull face enum", ErrorEnumeration);
    }
}

void D3D9RasterizerState::Apply(IDirect3DDevice9* device) const
{
    DWORD size;
    std::memcpy(&size, &pointSize, sizeof(size));
    device->SetRenderState(D3DRS_POINTSIZE, size);
    device->SetRenderState(D3DRS_CULLMODE, cullMode);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, scissorTest ? 1 : 0);
}

} // namespace Graphics
} // namespace Korvan
