// The place of a skin's bind data in the scene graph. Skinned meshes are not drawn yet: traversing a skeleton
// reports so.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/math/Matrix4.h"
#include "korvan2utils/scenegraph/Node.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class BoneNode;

class SkeletonNode : public Node
{
public:
    SkeletonNode();
    virtual ~SkeletonNode();

    void SetBindShapeMatrix(const Math::Matrix4& matrix) { bindShapeMatrix = matrix; }
    // Replaces the list with copies of the given matrices, in order.
    void SetInverseBindMatrices(const Array<Math::Matrix4>& matrices);
    const Math::Matrix4& GetBindShapeMatrix() const { return bindShapeMatrix; }
    int GetInverseBindMatrixCount() const { return inverseBindMatrices.GetCount(); }
    const Math::Matrix4& GetInverseBindMatrix(int index) const { return inverseBindMatrices[index]; }
    int GetJointCount() const { return jointCount; }

    int GetTypeId() override { return 0x70002; }
    // Throws "Skeleton::Traverse() not properly implemented yet"; the children are not traversed.
    void Traverse(State* state) override;

private:
    int jointCount;
    // Not owned.
    Array<BoneNode*> bones;
    Math::Matrix4 bindShapeMatrix;
    Array<Math::Matrix4> inverseBindMatrices;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
