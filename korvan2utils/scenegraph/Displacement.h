// The displacement of a surface; it pushes a value only when it has a controller.
#pragma once

#include "korvan2utils/scenegraph/Value.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class Displacement : public Value
{
public:
    Displacement() {}
    virtual ~Displacement() {}

    int GetTypeId() override { return 0x50003; }
    void Push(State* state) override;
    void Pop(State* state) override;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
