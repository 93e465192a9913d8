// Bones.
#include "korvan2utils/scenegraph/BoneNode.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

BoneNode::BoneNode() {}

BoneNode::~BoneNode() {}

void BoneNode::Traverse(State* state)
{
    TraverseChildren(state);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
