// Pushed on the Displacement stacks.
#include "korvan2utils/scenegraph/Displacement.h"

#include "korvan2utils/render/State.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

void Displacement::Push(State* state)
{
    PushValue(state, state->Displacement);
    PushMap(state->DisplacementMap, state->DisplacementMapComponent);
}

void Displacement::Pop(State* state)
{
    if (value.IsValid())
        state->Displacement.Pop();
    PopMap(state->DisplacementMap, state->DisplacementMapComponent);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
