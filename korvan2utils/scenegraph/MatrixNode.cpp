// Its matrix from its controller.
#include "korvan2utils/scenegraph/MatrixNode.h"

#include "korvan2utils/scenegraph/Hold.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

MatrixNode::MatrixNode(Controller* controller)
{
    Hold(this->controller, controller);
}

MatrixNode::~MatrixNode() {}

Math::Matrix4 MatrixNode::GetMatrix(State* state)
{
    float values[16];
    int written = controller->Evaluate(state, 16, values);
    // Elements the controller does not produce stay those of the identity.
    Math::Matrix4 m;
    for (int i = 0; i < written && i < 16; i++)
        m[i] = values[i];
    return m;
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
