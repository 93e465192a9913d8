// Pushed on the Reflection stacks.
#include "korvan2utils/scenegraph/Reflection.h"

#include "korvan2utils/render/State.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

void Reflection::Push(State* state)
{
    PushValue(state, state->Reflection, Math::Vector3t<float>(0, 0, 0));
    PushMap(state->ReflectionMap);
}

void Reflection::Pop(State* state)
{
    state->Reflection.Pop();
    PopMap(state->ReflectionMap);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
