// Camera records.
#include "korvan2utils/scenegraph/Camera.h"

#include "korvan2utils/scenegraph/ConstantController.h"
#include "korvan2utils/scenegraph/Hold.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

// Keeps a camera's parameters as replaceable controllers, with the setters going through Hold. All
// but the up vector start as one-component constants, so those four getters give a controller
// unless a setter has stored null.
Camera::Camera()
    : xfov(new ConstantController(0.0f)), aspect(new ConstantController(4.0f / 3.0f)),
      znear(new ConstantController(1.0f)), zfar(new ConstantController(1000.0f))
{
}

Camera::~Camera() {}

void Camera::SetXFov(Controller* controller)
{
    Hold(xfov, controller);
}

void Camera::SetAspect(Controller* controller)
{
    Hold(aspect, controller);
}

void Camera::SetZNear(Controller* controller)
{
    Hold(znear, controller);
}

void Camera::SetZFar(Controller* controller)
{
    Hold(zfar, controller);
}

// Up starts out null, so callers of GetUp must expect that.
void Camera::SetUp(Controller* controller)
{
    Hold(up, controller);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
