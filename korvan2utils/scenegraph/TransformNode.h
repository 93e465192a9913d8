// The base of the nodes that multiply a matrix from their controller onto the world matrix.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan/math/Matrix4.h"
#include "korvan2utils/scenegraph/Controller.h"
#include "korvan2utils/scenegraph/Node.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class TransformNode : public Node
{
public:
    TransformNode() {}
    virtual ~TransformNode() {}

    // The node's own matrix at this point of the traversal.
    virtual Math::Matrix4 GetMatrix(State* state) = 0;
    // Pushes the top of World times the node's matrix for the children.
    void Traverse(State* state) override;

protected:
    // Evaluates up to count components into out; the components the controller does not produce read 0.
    static void Read(Managed<Controller>& controller, State* state, int count, float* out);
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
