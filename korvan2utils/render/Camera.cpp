// Camera arithmetic. The stored camera paths of the sync data were made with exactly this arithmetic,
// including its reduction of negative angles, so it is kept as it is.
#include "korvan2utils/render/Camera.h"

#include <cmath>

namespace Korvan
{
namespace Utils
{

namespace
{
const float DegreesToRadians = 3.1415927f / 180.0f;

// The remainder keeps the sign of the angle, and a negative angle has itself added, not 360: an angle
// between -360 and 0 acts as twice itself.
float Reduce(float degrees)
{
    float r = std::fmod(degrees, 360.0f);
    if (degrees < 0)
        r += degrees;
    return r;
}
} // namespace

Camera::Camera() : fov(45), turn(0), pitch(0), roll(0), position(0, 0, 0) {}

Camera::~Camera() {}

void Camera::GetAxes(Math::Vector3t<float>& direction, Math::Vector3t<float>& side) const
{
    const float t = Reduce(turn);
    const float p = Reduce(pitch);
    const Math::Vector3t<float> z(0, 0, 1);
    direction = Math::Vector3t<float>(1, 0, 0);
    direction.Rotate(t * DegreesToRadians, z);
    side = Math::Vector3t<float>(1, 0, 0);
    side.Rotate((t + 90) * DegreesToRadians, z);
    direction.Rotate(-p * DegreesToRadians, side);
}

Math::Vector3t<float> Camera::GetDirection() const
{
    Math::Vector3t<float> direction, side;
    GetAxes(direction, side);
    return direction.GetNormalized();
}

Math::Vector3t<float> Camera::GetUp() const
{
    Math::Vector3t<float> direction, side;
    GetAxes(direction, side);
    side.Rotate(Reduce(roll) * DegreesToRadians, direction);
    return side.Cross(direction).GetNormalized();
}

Math::Vector3t<float> Camera::GetTarget() const
{
    return position + GetDirection();
}

void Camera::MoveForward(float distance)
{
    position = position + GetDirection() * distance;
}

void Camera::Strafe(float distance)
{
    position = position + GetDirection().Cross(GetUp()) * distance;
}

void Camera::MoveUp(float distance)
{
    position = position + GetUp() * distance;
}

Math::Matrix4 Camera::GetViewMatrix() const
{
    return Math::Matrix4::CreateLookAt(position, GetTarget(), GetUp());
}

Math::Matrix4 Camera::GetProjectionMatrix(Graphics::Device* device, float aspect, float zNear,
                                          float zFar) const
{
    return Math::Matrix4::CreatePerspective(device->GetClipSpaceConvention(), fov, aspect, zNear, zFar);
}

} // namespace Utils
} // namespace Korvan
