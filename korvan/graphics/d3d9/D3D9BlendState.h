// A blend descriptor already converted to the Direct3D 9 render-state values it sets.
#pragma once

#include "compat/d3d9/d3d9.h"
#include "korvan/graphics/BlendState.h"
#include "korvan/graphics/BlendStateDescriptor.h"

namespace Korvan
{
namespace Graphics
{

class D3D9BlendState : public BlendState
{
public:
    // The operands are converted, and refused when out of range, only when blending is enabled.
    explicit D3D9BlendState(const BlendStateDescriptor& descriptor);
    virtual ~D3D9BlendState() {}

    // Colour and alpha blend with separate factors whenever blending is on.
    void Apply(IDirect3DDevice9* device) const;

    DWORD writeMask;
    DWORD srcBlend;
    DWORD dstBlend;
    DWORD srcBlendAlpha;
    DWORD dstBlendAlpha;
    bool enabled;
};

} // namespace Graphics
} // namespace Korvan
