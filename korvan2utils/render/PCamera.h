// A camera whose position, angles and field of view come from the probes named after it, so that the sync
// data moves it: name + ".Position" (".x", ".y", ".z"), ".Turn", ".Roll", ".Pitch" and ".Fov".
#pragma once

#include "korvan/core/String.h"
#include "korvan/math/Vector3t.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/probes/ProbeVector.h"
#include "korvan2utils/render/Camera.h"

namespace Korvan
{
namespace Utils
{

class PCamera : public Camera
{
public:
    // Needs the global probe proxy; the probes are created when missing.
    explicit PCamera(String name);
    virtual ~PCamera();

    // Reads the five probes; between calls the camera keeps its values.
    void Update();

private:
    ProbeVector<Math::Vector3t<float>, 3> positionProbe;
    ProbeValue<float> turnProbe;
    ProbeValue<float> rollProbe;
    ProbeValue<float> pitchProbe;
    ProbeValue<float> fovProbe;
};

} // namespace Utils
} // namespace Korvan
