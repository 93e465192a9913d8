// Light records.
#include "korvan2utils/scenegraph/Light.h"

#include "korvan2utils/scenegraph/Hold.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

// Stores the type and the controllers that describe a light; nothing is evaluated here. A new
// light is an omni light with its controllers unset, so readers of the getters must cope with
// null.
Light::Light() : type(TypeOmni) {}

Light::~Light() {}

// Like the setters below, this relies on Hold, which adds a reference to the new controller before
// the old one is released and does nothing when the same pointer is set again.
void Light::SetColor(Controller* controller)
{
    Hold(color, controller);
}

void Light::SetConstantAttenuation(Controller* controller)
{
    Hold(constantAttenuation, controller);
}

void Light::SetLinearAttenuation(Controller* controller)
{
    Hold(linearAttenuation, controller);
}

void Light::SetQuadraticAttenuation(Controller* controller)
{
    Hold(quadraticAttenuation, controller);
}

void Light::SetNearAttenuationStart(Controller* controller)
{
    Hold(nearAttenuationStart, controller);
}

void Light::SetFarAttenuationStart(Controller* controller)
{
    Hold(farAttenuationStart, controller);
}

void Light::SetNearAttenuationEnd(Controller* controller)
{
    Hold(nearAttenuationEnd, controller);
}

void Light::SetFarAttenuationEnd(Controller* controller)
{
    Hold(farAttenuationEnd, controller);
}

void Light::SetFalloffAngle(Controller* controller)
{
    Hold(falloffAngle, controller);
}

void Light::SetFalloffExponent(Controller* controller)
{
    Hold(falloffExponent, controller);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
