// Time remapped for a subtree.
#include "korvan2utils/scenegraph/TimeNode.h"

#include "korvan2utils/render/State.h"
#include "korvan2utils/scenegraph/Hold.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

TimeNode::TimeNode(Controller* controller)
{
    Hold(this->controller, controller);
}

TimeNode::~TimeNode() {}

void TimeNode::Traverse(State* state)
{
    float time = 0.0f;
    controller->Evaluate(state, 1, &time);
    state->Time.Push(static_cast<double>(time));
    TraverseChildren(state);
    state->Time.Pop();
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
