// World matrices for subtrees.
#include "korvan2utils/scenegraph/TransformNode.h"

#include "korvan2utils/render/State.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

// Accumulates world matrices down the tree: under world P, nested nodes with matrices A and B give
// P * A * B.
void TransformNode::Traverse(State* state)
{
    Math::Matrix4 m = GetMatrix(state);
    state->World.Push(state->World.IsEmpty() ? m : state->World.Peek() * m);
    TraverseChildren(state);
    state->World.Pop();
}

void TransformNode::Read(Managed<Controller>& controller, State* state, int count, float* out)
{
    // Evaluate may write fewer: two components with count 3 leave out[2] at 0.
    for (int i = 0; i < count; i++)
        out[i] = 0.0f;
    controller->Evaluate(state, count, out);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
