// Its matrix from its controller.
#include "korvan2utils/scenegraph/ScaleNode.h"

#include "korvan2utils/scenegraph/Hold.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

ScaleNode::ScaleNode(Controller* controller)
{
    Hold(this->controller, controller);
}

ScaleNode::~ScaleNode() {}

Math::Matrix4 ScaleNode::GetMatrix(State* state)
{
    float v[3];
    Read(controller, state, 3, v);
    return Math::Matrix4::CreateScale(v[0], v[1], v[2]);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
