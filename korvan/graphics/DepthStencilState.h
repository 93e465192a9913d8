// Depth and stencil testing: an immutable, opaque state object that the device makes from a descriptor.
#pragma once

#include "korvan/core/Object.h"

namespace Korvan
{
namespace Graphics
{

class DepthStencilState : public Object
{
public:
    DepthStencilState() {}
    virtual ~DepthStencilState() {}
};

} // namespace Graphics
} // namespace Korvan
