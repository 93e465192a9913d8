// Lights handed to the effect.
#include "korvan2utils/scenegraph/LightNode.h"

#include "korvan2utils/render/Effect.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/scenegraph/Hold.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

LightNode::LightNode(Light* light)
{
    Hold(this->light, light);
}

LightNode::~LightNode() {}

void LightNode::Traverse(State* state)
{
    Effect* effect = GetTargetEffect(state);
    effect->Apply(light.operator->(), state);
    TraverseChildren(state);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
