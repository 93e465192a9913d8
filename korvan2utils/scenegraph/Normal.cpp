// Pushed on the Normal stacks.
#include "korvan2utils/scenegraph/Normal.h"

#include "korvan2utils/render/State.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

void Normal::Push(State* state)
{
    PushValue(state, state->Normal);
    PushMap(state->NormalMap);
}

void Normal::Pop(State* state)
{
    if (value.IsValid())
        state->Normal.Pop();
    PopMap(state->NormalMap);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
