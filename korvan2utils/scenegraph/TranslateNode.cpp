// Its matrix from its controller.
#include "korvan2utils/scenegraph/TranslateNode.h"

#include "korvan2utils/scenegraph/Hold.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

TranslateNode::TranslateNode(Controller* controller)
{
    Hold(this->controller, controller);
}

TranslateNode::~TranslateNode() {}

Math::Matrix4 TranslateNode::GetMatrix(State* state)
{
    float v[3];
    Read(controller, state, 3, v);
    return Math::Matrix4::CreateTranslation(v[0], v[1], v[2]);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
