// The specular colour of a surface; it pushes a value only when it has a controller.
#pragma once

#include "korvan2utils/scenegraph/Vector.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class Specular : public Vector
{
public:
    Specular() {}
    explicit Specular(Controller* controller) : Vector(controller) {}
    explicit Specular(Resource<Graphics::Texture, ResourceTypeTexture> map) : Vector(map) {}
    virtual ~Specular() {}

    int GetTypeId() override { return 0x60003; }
    void Push(State* state) override;
    void Pop(State* state) override;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
