// Conversion of sampler descriptors and the sampler states they set.
#include "korvan/graphics/d3d9/D3D9SamplerState.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/d3d9/D3D9Conversions.h"

#include <cstring>

namespace Korvan
{
namespace Graphics
{

using namespace D3D9Conversions;

// Translates sampler settings once, when the object is built, so that binding a sampler later
// takes nothing but device calls. The constructor throws on a value it refuses, so no
// half-converted object can reach a device. Apply then writes the stored values to the sampler
// number it is given and changes nothing in the object.
D3D9SamplerState::D3D9SamplerState(const SamplerStateDescriptor& descriptor)
{
    // Only the mip filter may be none.
    if (descriptor.magFilter == FilterModeNone || descriptor.minFilter == FilterModeNone)
        throw Exception("Illegal filter mode enum", ErrorEnumeration);
    magFilter = ToD3DFilter(descriptor.magFilter);
    minFilter = ToD3DFilter(descriptor.minFilter);
    mipFilter = ToD3DFilter(descriptor.mipFilter);
    addressU = ToD3DAddress(descriptor.addressU);
    addressV = ToD3DAddress(descriptor.addressV);
    addressW = ToD3DAddress(descriptor.addressW);
    if (descriptor.maxAnisotropy < 1)
        throw Exception("Max anisotropy can not be less than 1", ErrorEnumeration);
    maxAnisotropy = descriptor.maxAnisotropy;
    // SetSamplerState takes a DWORD, which Direct3D reads back as a float for this state, so the
    // bits are copied and not the value: a bias of 1.0 is stored as 0x3F800000, where a cast would
    // give 1.
    std::memcpy(&mipLODBias, &descriptor.mipLODBias, sizeof(mipLODBias));
    // Direct3D counts this from the largest level: 0 allows the whole chain, 2 keeps the two
    // largest levels out of use.
    maxMipLevel = static_cast<DWORD>(static_cast<int>(descriptor.maxMipLevel));
}

void D3D9SamplerState::Apply(IDirect3DDevice9* device, DWORD sampler) const
{
    device->SetSamplerState(sampler, D3DSAMP_ADDRESSU, addressU);
    device->SetSamplerState(sampler, D3DSAMP_ADDRESSV, addressV);
    device->SetSamplerState(sampler, D3DSAMP_ADDRESSW, addressW);
    device->SetSamplerState(sampler, D3DSAMP_MINFILTER, minFilter);
    device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, magFilter);
    device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, mipFilter);
    device->SetSamplerState(sampler, D3DSAMP_MAXANISOTROPY, maxAnisotropy);
    device->SetSamplerState(sampler, D3DSAMP_MIPMAPLODBIAS, mipLODBias);
    device->SetSamplerState(sampler, D3DSAMP_MAXMIPLEVEL, maxMipLevel);
}

} // namespace Graphics
} // namespace Korvan
