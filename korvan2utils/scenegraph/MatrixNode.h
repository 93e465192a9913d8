// A transform node whose controller gives the 16 matrix elements in storage order.
#pragma once

#include "korvan2utils/scenegraph/TransformNode.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class MatrixNode : public TransformNode
{
public:
    // Takes a reference of its own on the controller.
    explicit MatrixNode(Controller* controller);
    virtual ~MatrixNode();

    int GetTypeId() override { return 0x10000; }
    Math::Matrix4 GetMatrix(State* state) override;

private:
    Managed<Controller> controller;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
