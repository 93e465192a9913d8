// A transform node that rotates about the controller's axis by its angle in degrees.
#pragma once

#include "korvan2utils/scenegraph/TransformNode.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class RotateNode : public TransformNode
{
public:
    // Takes a reference of its own on the controller.
    explicit RotateNode(Controller* controller);
    virtual ~RotateNode();

    int GetTypeId() override { return 0x10002; }
    Math::Matrix4 GetMatrix(State* state) override;

private:
    Managed<Controller> controller;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
