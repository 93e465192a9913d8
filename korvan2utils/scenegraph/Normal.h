// The normal of a surface, usually from its map; it pushes a value only when it has a controller.
#pragma once

#include "korvan2utils/scenegraph/Vector.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class Normal : public Vector
{
public:
    Normal() {}
    explicit Normal(Resource<Graphics::Texture, ResourceTypeTexture> map) : Vector(map) {}
    virtual ~Normal() {}

    int GetTypeId() override { return 0x60002; }
    void Push(State* state) override;
    void Pop(State* state) override;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
