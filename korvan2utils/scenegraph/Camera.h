// The camera record of a scene: a target of kind camera whose field of view, aspect, near and far distances
// and up vector come from controllers.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan2utils/render/Target.h"
#include "korvan2utils/scenegraph/Controller.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class Camera : public Target
{
public:
    // Constants: field of view 0, aspect 4/3, near 1, far 1000; no up vector.
    Camera();
    virtual ~Camera();

    TargetType GetTargetType() override { return TargetCamera; }

    // Each takes a reference of its own on a controller that is not null and releases the one before.
    void SetXFov(Controller* controller);
    void SetAspect(Controller* controller);
    void SetZNear(Controller* controller);
    void SetZFar(Controller* controller);
    void SetUp(Controller* controller);

    Controller* GetXFov() const { return xfov.Get(); }
    Controller* GetAspect() const { return aspect.Get(); }
    Controller* GetZNear() const { return znear.Get(); }
    Controller* GetZFar() const { return zfar.Get(); }
    Controller* GetUp() const { return up.Get(); }

private:
    Managed<Controller> xfov;
    Managed<Controller> aspect;
    Managed<Controller> znear;
    Managed<Controller> zfar;
    Managed<Controller> up;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
