// Three-component material parameters.
#include "korvan2utils/scenegraph/Vector.h"

#include "korvan2utils/render/State.h"
#include "korvan2utils/scenegraph/Hold.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

// Pushes three controller components as one vector, and a map, onto stacks that the caller
// supplies. Each push depends on a member being set, and PopMap tests the map again, so the map
// must stay as it was between push and pop.
Vector::Vector(Controller* controller)
{
    Hold(value, controller);
}

void Vector::SetController(Controller* controller)
{
    Hold(value, controller);
}

bool Vector::PushValue(State* state, Stack<Math::Vector3t<float>>& stack)
{
    if (!value.IsValid())
        return false;
    // All three start at 0, so a component left unwritten by Evaluate would be pushed as 0.
    float v[3] = {0.0f, 0.0f, 0.0f};
    value->Evaluate(state, 3, v);
    stack.Push(Math::Vector3t<float>(v[0], v[1], v[2]));
    return true;
}

void Vector::PushValue(State* state, Stack<Math::Vector3t<float>>& stack, Math::Vector3t<float> defaultValue)
{
    if (!PushValue(state, stack))
        stack.Push(defaultValue);
}

void Vector::PushMap(Stack<Graphics::Texture*>& maps)
{
    if (map.IsValid())
        maps.Push(map.Get());
}

void Vector::PopMap(Stack<Graphics::Texture*>& maps)
{
    if (map.IsValid())
        maps.Pop();
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
