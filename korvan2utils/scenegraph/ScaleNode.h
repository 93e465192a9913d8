// A transform node that scales by the controller's x, y, z.
#pragma once

#include "korvan2utils/scenegraph/TransformNode.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class ScaleNode : public TransformNode
{
public:
    // Takes a reference of its own on the controller.
    explicit ScaleNode(Controller* controller);
    virtual ~ScaleNode();

    int GetTypeId() override { return 0x10003; }
    Math::Matrix4 GetMatrix(State* state) override;

private:
    Managed<Controller> controller;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
