// A transform node that translates by the controller's x, y, z.
#pragma once

#include "korvan2utils/scenegraph/TransformNode.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class TranslateNode : public TransformNode
{
public:
    // Takes a reference of its own on the controller.
    explicit TranslateNode(Controller* controller);
    virtual ~TranslateNode();

    int GetTypeId() override { return 0x10001; }
    Math::Matrix4 GetMatrix(State* state) override;

private:
    Managed<Controller> controller;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
