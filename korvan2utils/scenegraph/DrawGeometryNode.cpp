// Geometry handed to the effect.
#include "korvan2utils/scenegraph/DrawGeometryNode.h"

#include "korvan2utils/render/Effect.h"
#include "korvan2utils/render/State.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

// Draws one geometry resource in two ways: Traverse passes it to the current target effect with
// the state and then visits the children, while Draw calls the geometry directly and bypasses
// both.
DrawGeometryNode::DrawGeometryNode(Resource<Geometry, ResourceTypeGeometry> geometry) : geometry(geometry) {}

DrawGeometryNode::~DrawGeometryNode() {}

void DrawGeometryNode::Draw()
{
    if (geometry.IsValid())
        geometry.Get()->Draw();
}

void DrawGeometryNode::Traverse(State* state)
{
    Effect* effect = GetTargetEffect(state);
    effect->ApplyToDrawable(geometry.Get(), state);
    TraverseChildren(state);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
