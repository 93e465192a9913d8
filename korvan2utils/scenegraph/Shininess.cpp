// Pushed on the Shininess stacks.
#include "korvan2utils/scenegraph/Shininess.h"

#include "korvan2utils/render/State.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

void Shininess::Push(State* state)
{
    PushValue(state, state->Shininess);
    PushMap(state->ShininessMap, state->ShininessMapComponent);
}

void Shininess::Pop(State* state)
{
    if (value.IsValid())
        state->Shininess.Pop();
    PopMap(state->ShininessMap, state->ShininessMapComponent);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
