// Solids in solid passes.
#include "korvan2utils/scenegraph/SolidNode.h"

#include "korvan2utils/render/Effect.h"
#include "korvan2utils/render/State.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

// Owns one solid, created with the node, and hands it to the target effect during traversal.
SolidNode::SolidNode() : solid(new Solid) {}

SolidNode::~SolidNode() {}

void SolidNode::Traverse(State* state)
{
    // An empty TargetType skips the solid; a solid pass without an effect throws.
    if (!state->TargetType.IsEmpty() && state->TargetType.Peek() == TargetSolid)
        GetTargetEffect(state)->ApplyToSolid(solid.Get(), state);
    TraverseChildren(state);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
