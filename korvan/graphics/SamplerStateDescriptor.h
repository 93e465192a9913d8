// How a texture is filtered and addressed; the value that keys the device's sampler-state objects.
#pragma once

#include "korvan/graphics/Enumerations.h"

namespace Korvan
{
namespace Graphics
{

struct SamplerStateDescriptor
{
    FilterMode magFilter;
    FilterMode minFilter;
    FilterMode mipFilter;
    AddressMode addressU;
    AddressMode addressV;
    AddressMode addressW;
    // At least 1; the device refuses 0.
    unsigned int maxAnisotropy;
    float mipLODBias;
    // Index of the largest mip level used, 0 being the full-size level.
    float maxMipLevel;

    SamplerStateDescriptor()
        : magFilter(FilterModeLinear), minFilter(FilterModeLinear), mipFilter(FilterModeLinear),
          addressU(AddressModeWrap), addressV(AddressModeWrap), addressW(AddressModeWrap), maxAnisotropy(1),
          mipLODBias(0.0f), maxMipLevel(0.0f)
    {
    }
};

// The order of the device's sampler-state cache: lexicographic over the filters, the address modes, the
// anisotropy, the mip LOD bias and the largest mip level. Float fields compare as floats, so 0.0 and -0.0
// are one key.
inline bool operator<(const SamplerStateDescriptor& a, const SamplerStateDescriptor& b)
{
    if (a.magFilter != b.magFilter)
        return a.magFilter < b.magFilter;
    if (a.minFilter != b.minFilter)
        return a.minFilter < b.minFilter;
    if (a.mipFilter != b.mipFilter)
        return a.mipFilter < b.mipFilter;
    if (a.addressU != b.addressU)
        return a.addressU < b.addressU;
    if (a.addressV != b.addressV)
        return a.addressV < b.addressV;
    if (a.addressW != b.addressW)
        return a.addressW < b.addressW;
    if (a.maxAnisotropy != b.maxAnisotropy)
        return a.maxAnisotropy < b.maxAnisotropy;
    if (a.mipLODBias != b.mipLODBias)
        return a.mipLODBias < b.mipLODBias;
    return a.maxMipLevel < b.maxMipLevel;
}

inline bool operator==(const SamplerStateDescriptor& a, const SamplerStateDescriptor& b)
{
    return a.magFilter == b.magFilter && a.minFilter == b.minFilter && a.mipFilter == b.mipFilter &&
           a.addressU == b.addressU && a.addressV == b.addressV && a.addressW == b.addressW &&
           a.maxAnisotropy == b.maxAnisotropy && a.mipLODBias == b.mipLODBias &&
           a.maxMipLevel == b.maxMipLevel;
}

inline bool operator!=(const SamplerStateDescriptor& a, const SamplerStateDescriptor& b)
{
    return !(a == b);
}

} // namespace Graphics
} // namespace Korvan
