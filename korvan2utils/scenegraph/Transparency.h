// The transparency of a surface; it pushes a value only when it has a controller.
#pragma once

#include "korvan2utils/scenegraph/Value.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class Transparency : public Value
{
public:
    Transparency() {}
    explicit Transparency(Controller* controller) : Value(controller) {}
    explicit Transparency(Resource<Graphics::Texture, ResourceTypeTexture> map) : Value(map) {}
    virtual ~Transparency() {}

    int GetTypeId() override { return 0x50002; }
    void Push(State* state) override;
    void Pop(State* state) override;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
