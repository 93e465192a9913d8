// Skeletons.
#include "korvan2utils/scenegraph/SkeletonNode.h"

#include "korvan/core/Exception.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

// Stores a skin's bind matrices for its accessors to return; it takes no part in drawing.
SkeletonNode::SkeletonNode() : jointCount(0) {}

SkeletonNode::~SkeletonNode() {}

void SkeletonNode::SetInverseBindMatrices(const Array<Math::Matrix4>& matrices)
{
    // Without this, a second call would append to the earlier matrices and shift the new ones'
    // indices.
    inverseBindMatrices.Clear();
    for (int i = 0; i < matrices.GetCount(); i++)
        inverseBindMatrices.Add(matrices[i]);
}

void SkeletonNode::Traverse(State*)
{
    throw Exception("Skeleton::Traverse() not properly implemented yet");
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
