// A node that hands its camera to the current effect; its children are never traversed.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan2utils/scenegraph/Camera.h"
#include "korvan2utils/scenegraph/Node.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class CameraNode : public Node
{
public:
    // Takes a reference of its own on the camera.
    explicit CameraNode(Camera* camera);
    virtual ~CameraNode();

    Camera* GetCamera() const { return camera.Get(); }
    int GetTypeId() override { return 0x30004; }
    void Traverse(State* state) override;

private:
    Managed<Camera> camera;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
