// 16- or 32-bit vertex indices of indexed draws.
#pragma once

#include "korvan/graphics/Buffer.h"

namespace Korvan
{
namespace Graphics
{

class IndexBuffer : public Buffer
{
public:
    IndexBuffer() {}
    virtual ~IndexBuffer() {}
};

} // namespace Graphics
} // namespace Korvan
