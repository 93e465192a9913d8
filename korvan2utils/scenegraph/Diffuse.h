// The diffuse colour of a surface; it pushes (1, 1, 1) when it has no controller.
#pragma once

#include "korvan2utils/scenegraph/Vector.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class Diffuse : public Vector
{
public:
    Diffuse() {}
    explicit Diffuse(Controller* controller) : Vector(controller) {}
    explicit Diffuse(Resource<Graphics::Texture, ResourceTypeTexture> map) : Vector(map) {}
    virtual ~Diffuse() {}

    int GetTypeId() override { return 0x60001; }
    void Push(State* state) override;
    void Pop(State* state) override;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
