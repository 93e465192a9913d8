// How primitives are rasterised: an immutable, opaque state object that the device makes from a descriptor.
#pragma once

#include "korvan/core/Object.h"

namespace Korvan
{
namespace Graphics
{

class RasterizerState : public Object
{
public:
    RasterizerState() {}
    virtual ~RasterizerState() {}
};

} // namespace Graphics
} // namespace Korvan
