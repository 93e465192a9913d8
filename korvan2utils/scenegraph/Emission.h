// The emitted colour of a surface; it pushes a value only when it has a controller.
#pragma once

#include "korvan2utils/scenegraph/Vector.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class Emission : public Vector
{
public:
    Emission() {}
    explicit Emission(Controller* controller) : Vector(controller) {}
    explicit Emission(Resource<Graphics::Texture, ResourceTypeTexture> map) : Vector(map) {}
    virtual ~Emission() {}

    int GetTypeId() override { return 0x60004; }
    void Push(State* state) override;
    void Pop(State* state) override;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
