// A sampler descriptor already converted to the Direct3D 9 sampler-state values it sets.
#pragma once

#include "compat/d3d9/d3d9.h"
#include "korvan/graphics/SamplerState.h"
#include "korvan/graphics/SamplerStateDescriptor.h"

namespace Korvan
{
namespace Graphics
{

class D3D9SamplerState : public SamplerState
{
public:
    // Refuses filters and address modes out of range, a magnification or minification filter of none and an
    // anisotropy below 1.
    explicit D3D9SamplerState(const SamplerStateDescriptor& descriptor);
    virtual ~D3D9SamplerState() {}

    // The nine sampler states of one sampler, in the order the device sets them.
    void Apply(IDirect3DDevice9* device, DWORD sampler) const;

    DWORD addressU;
    DWORD addressV;
    DWORD addressW;
    DWORD magFilter;
    DWORD minFilter;
    DWORD mipFilter;
    DWORD maxAnisotropy;
    // The bits of the float.
    DWORD mipLODBias;
    DWORD maxMipLevel;
};

} // namespace Graphics
} // namespace Korvan
