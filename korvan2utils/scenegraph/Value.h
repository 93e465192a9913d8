// The scalar material parameter: a value from one controller component, and a map with the channel that
// carries it.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan/core/Stack.h"
#include "korvan/graphics/Texture.h"
#include "korvan2utils/render/TextureComponent.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/scenegraph/Controller.h"
#include "korvan2utils/scenegraph/MaterialParameter.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class Value : public MaterialParameter
{
public:
    Value() : component(ComponentNone) {}
    // Takes a reference on the controller; no map.
    explicit Value(Controller* controller);
    // The map's red channel carries the value; no controller.
    explicit Value(Resource<Graphics::Texture, ResourceTypeTexture> map);
    virtual ~Value() {}

    // Takes a reference of its own on a controller that is not null and releases the one before.
    void SetController(Controller* controller);
    void SetMap(Resource<Graphics::Texture, ResourceTypeTexture> map) { this->map = map; }
    void SetComponent(TextureComponent component) { this->component = component; }
    Controller* GetController() const { return value.Get(); }
    TextureComponent GetComponent() const { return component; }

    int GetTypeId() override { return 0x50000; }

protected:
    // Evaluates one component onto the stack when a controller is set; returns whether it pushed.
    bool PushValue(State* state, Stack<float>& stack);
    // The same, with the default pushed when no controller is set.
    void PushValue(State* state, Stack<float>& stack, float defaultValue);
    void PushMap(Stack<Graphics::Texture*>& maps, Stack<TextureComponent>& components);
    void PopMap(Stack<Graphics::Texture*>& maps, Stack<TextureComponent>& components);

    Managed<Controller> value;
    Resource<Graphics::Texture, ResourceTypeTexture> map;
    TextureComponent component;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
