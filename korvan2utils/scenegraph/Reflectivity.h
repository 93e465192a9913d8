// The reflectivity of a surface; it pushes 1 when it has no controller.
#pragma once

#include "korvan2utils/scenegraph/Value.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class Reflectivity : public Value
{
public:
    Reflectivity() {}
    explicit Reflectivity(Controller* controller) : Value(controller) {}
    explicit Reflectivity(Resource<Graphics::Texture, ResourceTypeTexture> map) : Value(map) {}
    virtual ~Reflectivity() {}

    int GetTypeId() override { return 0x50004; }
    void Push(State* state) override;
    void Pop(State* state) override;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
