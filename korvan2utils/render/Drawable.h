// A target that draws itself with whatever program and state are current on the device, so it is drawn
// between State::Begin and State::End.
#pragma once

#include "korvan2utils/render/Target.h"

namespace Korvan
{
namespace Utils
{

class Drawable : public Target
{
public:
    virtual ~Drawable() {}

    TargetType GetTargetType() override { return TargetDrawable; }
    virtual void Draw() = 0;
};

} // namespace Utils
} // namespace Korvan
