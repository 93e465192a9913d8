// Scalar material parameters.
#include "korvan2utils/scenegraph/Value.h"

#include "korvan2utils/render/State.h"
#include "korvan2utils/scenegraph/Hold.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

// Pushes one controller-driven float, and a map with its channel, onto stacks that the caller
// supplies. Both pushes are conditional, on the controller and on the map, and PopMap repeats the
// map's test instead of remembering what was pushed. So neither may be set or cleared between a
// push and its pop.
Value::Value(Controller* controller) : component(ComponentNone)
{
    Hold(value, controller);
}

Value::Value(Resource<Graphics::Texture, ResourceTypeTexture> map) : map(map), component(ComponentRed) {}

void Value::SetController(Controller* controller)
{
    Hold(value, controller);
}

bool Value::PushValue(State* state, Stack<float>& stack)
{
    if (!value.IsValid())
        return false;
    float v = 0.0f;
    value->Evaluate(state, 1, &v);
    stack.Push(v);
    return true;
}

void Value::PushValue(State* state, Stack<float>& stack, float defaultValue)
{
    // Exactly one value is pushed either way, so after this overload the pop needs no test.
    if (!PushValue(state, stack))
        stack.Push(defaultValue);
}

void Value::PushMap(Stack<Graphics::Texture*>& maps, Stack<TextureComponent>& components)
{
    if (!map.IsValid())
        return;
    maps.Push(map.Get());
    components.Push(component);
}

void Value::PopMap(Stack<Graphics::Texture*>& maps, Stack<TextureComponent>& components)
{
    if (!map.IsValid())
        return;
    maps.Pop();
    components.Pop();
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
