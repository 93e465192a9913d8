// Pushed on the Diffuse stacks.
#include "korvan2utils/scenegraph/Diffuse.h"

#include "korvan2utils/render/State.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

void Diffuse::Push(State* state)
{
    PushValue(state, state->Diffuse, Math::Vector3t<float>(1, 1, 1));
    PushMap(state->DiffuseMap);
}

void Diffuse::Pop(State* state)
{
    state->Diffuse.Pop();
    PopMap(state->DiffuseMap);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
