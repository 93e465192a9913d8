// The vertex elements a draw reads from the bound vertex buffers.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/graphics/InputElementDescriptor.h"

namespace Korvan
{
namespace Graphics
{

class InputLayout : public Object
{
public:
    InputLayout() {}
    virtual ~InputLayout() {}

    // Copies at most capacity elements, in order, and returns how many it copied.
    virtual int GetElements(int capacity, InputElementDescriptor* out) = 0;
};

} // namespace Graphics
} // namespace Korvan
