// The three-component material parameter: a value from three controller components, and a map.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan/core/Stack.h"
#include "korvan/graphics/Texture.h"
#include "korvan/math/Vector3t.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/scenegraph/Controller.h"
#include "korvan2utils/scenegraph/MaterialParameter.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class Vector : public MaterialParameter
{
public:
    Vector() {}
    // Takes a reference on the controller; no map.
    explicit Vector(Controller* controller);
    explicit Vector(Resource<Graphics::Texture, ResourceTypeTexture> map) : map(map) {}
    virtual ~Vector() {}

    // Takes a reference of its own on a controller that is not null and releases the one before.
    void SetController(Controller* controller);
    void SetMap(Resource<Graphics::Texture, ResourceTypeTexture> map) { this->map = map; }
    Controller* GetController() const { return value.Get(); }

    int GetTypeId() override { return 0x60000; }

protected:
    // Evaluates three components onto the stack when a controller is set; returns whether it pushed.
    bool PushValue(State* state, Stack<Math::Vector3t<float>>& stack);
    // The same, with the default pushed when no controller is set.
    void PushValue(State* state, Stack<Math::Vector3t<float>>& stack, Math::Vector3t<float> defaultValue);
    void PushMap(Stack<Graphics::Texture*>& maps);
    void PopMap(Stack<Graphics::Texture*>& maps);

    Managed<Controller> value;
    Resource<Graphics::Texture, ResourceTypeTexture> map;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
