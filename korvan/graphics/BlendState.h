// How colour is blended into the target: an immutable, opaque state object that the device makes from a
// descriptor.
#pragma once

#include "korvan/core/Object.h"

namespace Korvan
{
namespace Graphics
{

class BlendState : public Object
{
public:
    BlendState() {}
    virtual ~BlendState() {}
};

} // namespace Graphics
} // namespace Korvan
