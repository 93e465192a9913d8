// The probe-driven camera.
#include "korvan2utils/render/PCamera.h"

namespace Korvan
{
namespace Utils
{

// Binds five probes by name at construction and copies their current values into the camera in
// Update, so the camera does not follow them until Update runs.
PCamera::PCamera(String name)
    : positionProbe(name + ".Position"), turnProbe(name + ".Turn"), rollProbe(name + ".Roll"),
      pitchProbe(name + ".Pitch"), fovProbe(name + ".Fov")
{
}

PCamera::~PCamera() {}

void PCamera::Update()
{
    SetPosition(positionProbe.GetValue());
    SetTurn(turnProbe.GetValue());
    SetRoll(rollProbe.GetValue());
    SetPitch(pitchProbe.GetValue());
    SetFov(fovProbe.GetValue());
}

} // namespace Utils
} // namespace Korvan
