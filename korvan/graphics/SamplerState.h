// How a texture is filtered and addressed: an immutable, opaque state object that the device makes from a
// descriptor.
#pragma once

#include "korvan/core/Object.h"

namespace Korvan
{
namespace Graphics
{

class SamplerState : public Object
{
public:
    SamplerState() {}
    virtual ~SamplerState() {}
};

} // namespace Graphics
} // namespace Korvan
