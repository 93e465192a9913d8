// Vertices of one or more elements each, read through an input layout.
#pragma once

#include "korvan/graphics/Buffer.h"

namespace Korvan
{
namespace Graphics
{

class VertexBuffer : public Buffer
{
public:
    VertexBuffer() {}
    virtual ~VertexBuffer() {}
};

} // namespace Graphics
} // namespace Korvan
