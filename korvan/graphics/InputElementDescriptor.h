// One vertex element of an input layout: where a semantic's components sit in which vertex buffer.
#pragma once

#include "korvan/graphics/Enumerations.h"

namespace Korvan
{
namespace Graphics
{

struct InputElementDescriptor
{
    Semantic semantic;
    // Vertex-buffer slot, 0 to 15.
    int slot;
    // 1 to 4 components.
    int componentCount;
    // Byte position of the element inside a vertex.
    int offset;
    DataType componentType;
    // Integer components are mapped to 0..1 or -1..1.
    bool normalized;

    InputElementDescriptor(Semantic semantic, int slot, int componentCount, int offset,
                           DataType componentType, bool normalized)
        : semantic(semantic), slot(slot), componentCount(componentCount), offset(offset),
          componentType(componentType), normalized(normalized)
    {
    }
};

} // namespace Graphics
} // namespace Korvan
