// A target that solid nodes of the scene graph present to the effect in passes of solids.
#pragma once

#include "korvan2utils/render/Target.h"

namespace Korvan
{
namespace Utils
{

class Solid : public Target
{
public:
    virtual ~Solid() {}

    TargetType GetTargetType() override { return TargetSolid; }
};

} // namespace Utils
} // namespace Korvan
