// Pushed on the Emission stacks.
#include "korvan2utils/scenegraph/Emission.h"

#include "korvan2utils/render/State.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

void Emission::Push(State* state)
{
    PushValue(state, state->Emission);
    PushMap(state->EmissionMap);
}

void Emission::Pop(State* state)
{
    if (value.IsValid())
        state->Emission.Pop();
    PopMap(state->EmissionMap);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
