// The semantic map of the Direct3D 9 backend.
#include "korvan/graphics/d3d9/D3D9SemanticMap.h"

namespace Korvan
{
namespace Graphics
{

D3D9SemanticMap::D3D9SemanticMap(const String* source)
{
    for (int i = 0; i < NameCount; ++i)
        names[i] = source[i];
}

} // namespace Graphics
} // namespace Korvan
