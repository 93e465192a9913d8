// Pushed on the Specular stacks.
#include "korvan2utils/scenegraph/Specular.h"

#include "korvan2utils/render/State.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

void Specular::Push(State* state)
{
    PushValue(state, state->Specular);
    PushMap(state->SpecularMap);
}

void Specular::Pop(State* state)
{
    if (value.IsValid())
        state->Specular.Pop();
    PopMap(state->SpecularMap);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
