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

} // namespace Graphics
} // namespace Korvan
