// A node that sets the time its subtree sees, from one component of its controller.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan2utils/scenegraph/Controller.h"
#include "korvan2utils/scenegraph/Node.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class TimeNode : public Node
{
public:
    // Takes a reference of its own on the controller.
    explicit TimeNode(Controller* controller);
    virtual ~TimeNode();

    int GetTypeId() override { return 2; }
    void Traverse(State* state) override;

private:
    Managed<Controller> controller;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
