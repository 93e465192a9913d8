// The reflected colour of a surface; it pushes (0, 0, 0) when it has no controller.
#pragma once

#include "korvan2utils/scenegraph/Vector.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class Reflection : public Vector
{
public:
    Reflection() {}
    explicit Reflection(Controller* controller) : Vector(controller) {}
    explicit Reflection(Resource<Graphics::Texture, ResourceTypeTexture> map) : Vector(map) {}
    virtual ~Reflection() {}

    int GetTypeId() override { return 0x60005; }
    void Push(State* state) override;
    void Pop(State* state) override;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
