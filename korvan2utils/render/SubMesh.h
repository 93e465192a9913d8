// One index range of a mesh, drawn with its own primitive type.
#pragma once

#include "korvan/graphics/Enumerations.h"

namespace Korvan
{
namespace Utils
{

struct SubMesh
{
    int firstIndex;
    int indexCount;
    int firstVertex;
    // One past the last vertex used.
    int endVertex;
    Graphics::PrimitiveType primitiveType;

    bool operator==(const SubMesh& other) const
    {
        return firstIndex == other.firstIndex && indexCount == other.indexCount &&
               firstVertex == other.firstVertex && endVertex == other.endVertex &&
               primitiveType == other.primitiveType;
    }
};

} // namespace Utils
} // namespace Korvan
