// Cameras handed to the effect.
#include "korvan2utils/scenegraph/CameraNode.h"

#include "korvan2utils/render/Effect.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/scenegraph/Hold.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

CameraNode::CameraNode(Camera* camera)
{
    Hold(this->camera, camera);
}

CameraNode::~CameraNode() {}

void CameraNode::Traverse(State* state)
{
    Effect* effect = GetTargetEffect(state);
    effect->Apply(camera.operator->(), state);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
