// Pushed on the Reflectivity stacks.
#include "korvan2utils/scenegraph/Reflectivity.h"

#include "korvan2utils/render/State.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

void Reflectivity::Push(State* state)
{
    PushValue(state, state->Reflectivity, 1.0f);
    PushMap(state->ReflectivityMap, state->ReflectivityMapComponent);
}

void Reflectivity::Pop(State* state)
{
    state->Reflectivity.Pop();
    PopMap(state->ReflectivityMap, state->ReflectivityMapComponent);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
