// Dispatch of targets to the operation of their kind.
#include "korvan2utils/render/Effect.h"

#include "korvan2utils/render/Drawable.h"
#include "korvan2utils/render/Target.h"

namespace Korvan
{
namespace Utils
{

Effect::Effect() {}

Effect::~Effect() {}

void Effect::ApplyToSolid(Target*, State*) {}

void Effect::ApplyToCamera(Target*, State*) {}

void Effect::ApplyToLight(Target*, State*) {}

void Effect::ApplyToPlayable(Target*, State*) {}

void Effect::ApplyToDrawable(Drawable*, State*) {}

void Effect::Apply(Target* target, State* state)
{
    switch (target->GetTargetType())
    {
    case TargetDrawable:
        // Every target of this kind is a Drawable.
        ApplyToDrawable(static_cast<Drawable*>(target), state);
        break;
    case TargetPlayable:
        ApplyToPlayable(target, state);
        break;
    case TargetLight:
        ApplyToLight(target, state);
        break;
    case TargetCamera:
        ApplyToCamera(target, state);
        break;
    case TargetSolid:
        ApplyToSolid(target, state);
        break;
    default:
        break;
    }
}

} // namespace Utils
} // namespace Korvan
