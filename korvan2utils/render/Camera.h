// A free-flight camera in a Z-up world: a position, three angles in degrees (turn about Z, pitch, roll) and
// a vertical field of view. With all angles 0 it looks along +X with +Z up. It gives the view and
// projection matrices that drawing code pushes on the render state.
#pragma once

#include "korvan/graphics/Device.h"
#include "korvan/math/Matrix4.h"
#include "korvan/math/Vector3t.h"
#include "korvan2utils/render/Target.h"

namespace Korvan
{
namespace Utils
{

class Camera : public Target
{
public:
    Camera();
    virtual ~Camera();

    TargetType GetTargetType() override { return TargetCamera; }

    // Values are stored as given, without wrapping or clamping.
    void SetFov(float degrees) { fov = degrees; }
    void SetTurn(float degrees) { turn = degrees; }
    void SetPitch(float degrees) { pitch = degrees; }
    void SetRoll(float degrees) { roll = degrees; }
    void SetPosition(const Math::Vector3t<float>& value) { position = value; }
    float GetFov() const { return fov; }
    float GetTurn() const { return turn; }
    float GetPitch() const { return pitch; }
    float GetRoll() const { return roll; }
    Math::Vector3t<float> GetPosition() const { return position; }

    // Narrows the field of view by the amount; a negative amount widens it.
    void Zoom(float amount) { fov -= amount; }
    void AddTurn(float degrees) { turn += degrees; }
    void AddPitch(float degrees) { pitch += degrees; }
    void AddRoll(float degrees) { roll += degrees; }

    // Unit viewing direction; a positive turn swings it towards -Y, a positive pitch raises it towards +Z.
    Math::Vector3t<float> GetDirection() const;
    Math::Vector3t<float> GetUp() const;
    // Position plus direction.
    Math::Vector3t<float> GetTarget() const;
    void MoveForward(float distance);
    // Along direction cross up: the camera's right, -Y with all angles 0.
    void Strafe(float distance);
    void MoveUp(float distance);

    Math::Matrix4 GetViewMatrix() const;
    // The device's clip-space convention decides the depth range.
    Math::Matrix4 GetProjectionMatrix(Graphics::Device* device, float aspect, float zNear, float zFar) const;

private:
    // The forward vector and the side axis it was pitched about.
    void GetAxes(Math::Vector3t<float>& direction, Math::Vector3t<float>& side) const;

    float fov;
    float turn;
    float pitch;
    float roll;
    Math::Vector3t<float> position;
};

} // namespace Utils
} // namespace Korvan
