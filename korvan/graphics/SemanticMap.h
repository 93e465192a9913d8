// The 16 vertex-semantic names, indexed by Semantic, that shaders are compiled against.
#pragma once

#include "korvan/core/Object.h"

namespace Korvan
{
namespace Graphics
{

class SemanticMap : public Object
{
public:
    SemanticMap() {}
    virtual ~SemanticMap() {}
};

} // namespace Graphics
} // namespace Korvan
