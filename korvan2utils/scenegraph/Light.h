// The light record of a scene: a target of kind light with a type and controllers for its colour and its
// attenuation and falloff terms. Effects read it when a light node hands it to them.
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

class Light : public Target
{
public:
    enum Type
    {
        TypeAmbient = 0,
        TypeOmni = 1,
        TypeSpot = 2,
        TypeDirectional = 3
    };

    Light();
    virtual ~Light();

    TargetType GetTargetType() override { return TargetLight; }

    // Each takes a reference of its own and releases the controller held before; null empties the field.
    void SetColor(Controller* controller);
    void SetConstantAttenuation(Controller* controller);
    void SetLinearAttenuation(Controller* controller);
    void SetQuadraticAttenuation(Controller* controller);
    void SetNearAttenuationStart(Controller* controller);
    void SetFarAttenuationStart(Controller* controller);
    void SetNearAttenuationEnd(Controller* controller);
    void SetFarAttenuationEnd(Controller* controller);
    void SetFalloffAngle(Controller* controller);
    void SetFalloffExponent(Controller* controller);
    // Any value is stored.
    void SetType(int type) { this->type = type; }

    // Null when unset; the colour has three components, the others one.
    Controller* GetColor() const { return color.Get(); }
    Controller* GetConstantAttenuation() const { return constantAttenuation.Get(); }
    Controller* GetLinearAttenuation() const { return linearAttenuation.Get(); }
    Controller* GetQuadraticAttenuation() const { return quadraticAttenuation.Get(); }
    Controller* GetNearAttenuationStart() const { return nearAttenuationStart.Get(); }
    Controller* GetFarAttenuationStart() const { return farAttenuationStart.Get(); }
    Controller* GetNearAttenuationEnd() const { return nearAttenuationEnd.Get(); }
    Controller* GetFarAttenuationEnd() const { return farAttenuationEnd.Get(); }
    Controller* GetFalloffAngle() const { return falloffAngle.Get(); }
    Controller* GetFalloffExponent() const { return falloffExponent.Get(); }
    int GetType() const { return type; }

private:
    Managed<Controller> color;
    Managed<Controller> constantAttenuation;
    Managed<Controller> linearAttenuation;
    Managed<Controller> quadraticAttenuation;
    Managed<Controller> nearAttenuationStart;
    Managed<Controller> farAttenuationStart;
    Managed<Controller> nearAttenuationEnd;
    Managed<Controller> farAttenuationEnd;
    Managed<Controller> falloffAngle;
    Managed<Controller> falloffExponent;
    int type;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
