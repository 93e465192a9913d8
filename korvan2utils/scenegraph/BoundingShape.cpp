// Bounds and culling of subtrees.
#include "korvan2utils/scenegraph/BoundingShape.h"

#include "korvan2utils/render/State.h"
#include "korvan2utils/scenegraph/Hold.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

// Gates a subtree by pass bits, then by testing its shape against the current culling shape. Flags
// start at 0, so nothing below is traversed before SetFlags.
BoundingShape::BoundingShape() : flags(0) {}

BoundingShape::~BoundingShape() {}

void BoundingShape::SetShape(Shapes::Shape* shape)
{
    Hold(this->shape, shape);
}

void BoundingShape::Traverse(State* state)
{
    // With no target on the stack the pass is 0, which matches no flags.
    const int pass = state->TargetType.IsEmpty() ? 0 : static_cast<int>(state->TargetType.Peek());
    if ((pass & flags) == 0)
        return;
    if (shape.IsValid() && !state->CullingShape.IsEmpty() && state->CullingShape.Peek() &&
        !shape->Intersects(state->CullingShape.Peek()))
        return;
    // Pushed even when the shape is null, so that the Pop below stays matched.
    state->Bounds.Push(shape.Get());
    TraverseChildren(state);
    state->Bounds.Pop();
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
