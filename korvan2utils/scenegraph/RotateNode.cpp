// Its matrix from its controller.
#include "korvan2utils/scenegraph/RotateNode.h"

#include "korvan2utils/scenegraph/Hold.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

RotateNode::RotateNode(Controller* controller)
{
    Hold(this->controller, controller);
}

RotateNode::~RotateNode() {}

Math::Matrix4 RotateNode::GetMatrix(State* state)
{
    float v[4];
    Read(controller, state, 4, v);
    return Math::Matrix4::CreateRotation(v[3], v[0], v[1], v[2]);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
