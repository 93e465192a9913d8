// The object that renders targets: called back once per target, through one operation per kind, it decides
// which program and which pushed state a target is drawn with. Passing a target takes no reference.
#pragma once

#include "korvan/core/Object.h"

namespace Korvan
{
namespace Utils
{

class Drawable;
class State;
class Target;

class Effect : public Object
{
public:
    Effect();
    virtual ~Effect();

    // These do nothing here; effects override the kinds they handle.
    virtual void ApplyToSolid(Target* target, State* state);
    virtual void ApplyToCamera(Target* target, State* state);
    virtual void ApplyToLight(Target* target, State* state);
    virtual void ApplyToPlayable(Target* target, State* state);
    virtual void ApplyToDrawable(Drawable* drawable, State* state);

    // Dispatches on the target's kind; a value that is not exactly one kind is ignored.
    virtual void Apply(Target* target, State* state);
};

} // namespace Utils
} // namespace Korvan
