// Pushed on the Transparency stacks.
#include "korvan2utils/scenegraph/Transparency.h"

#include "korvan2utils/render/State.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

void Transparency::Push(State* state)
{
    PushValue(state, state->Transparency);
    PushMap(state->TransparencyMap, state->TransparencyMapComponent);
}

void Transparency::Pop(State* state)
{
    if (value.IsValid())
        state->Transparency.Pop();
    PopMap(state->TransparencyMap, state->TransparencyMapComponent);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
