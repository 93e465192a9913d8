// The shininess of a surface; it pushes a value only when it has a controller.
#pragma once

#include "korvan2utils/scenegraph/Value.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class Shininess : public Value
{
public:
    Shininess() {}
    explicit Shininess(Controller* controller) : Value(controller) {}
    explicit Shininess(Resource<Graphics::Texture, ResourceTypeTexture> map) : Value(map) {}
    virtual ~Shininess() {}

    int GetTypeId() override { return 0x50001; }
    void Push(State* state) override;
    void Pop(State* state) override;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
