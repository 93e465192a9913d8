// Materials applied to subtrees.
#include "korvan2utils/scenegraph/ApplyMaterialNode.h"

#include "korvan2utils/scenegraph/Hold.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

ApplyMaterialNode::ApplyMaterialNode(Material* material)
{
    Hold(this->material, material);
}

ApplyMaterialNode::~ApplyMaterialNode() {}

void ApplyMaterialNode::Traverse(State* state)
{
    Material* m = material.operator->();
    m->Push(state);
    TraverseChildren(state);
    m->Pop(state);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
