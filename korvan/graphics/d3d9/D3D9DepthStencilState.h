// A depth-stencil descriptor already converted to the Direct3D 9 render-state values it sets.
#pragma once

#include "compat/d3d9/d3d9.h"
#include "korvan/graphics/DepthStencilState.h"
#include "korvan/graphics/DepthStencilStateDescriptor.h"

namespace Korvan
{
namespace Graphics
{

class D3D9DepthStencilState : public DepthStencilState
{
public:
    // The stencil fields are converted, and refused when out of range, only when stencil is enabled.
    explicit D3D9DepthStencilState(const DepthStencilStateDescriptor& descriptor);
    virtual ~D3D9DepthStencilState() {}

    // With the depth test off the depth-write state is left as it was; the stencil states are skipped when
    // stencil is off.
    void Apply(IDirect3DDevice9* device) const;

    DWORD depthEnable;
    DWORD depthFunction;
    DWORD depthWrite;
    DWORD stencilEnable;
    DWORD stencilFunction;
    DWORD stencilReference;
    DWORD stencilWriteMask;
    DWORD stencilReadMask;
    DWORD stencilFail;
    DWORD stencilDepthFail;
    DWORD stencilPass;
};

} // namespace Graphics
} // namespace Korvan
