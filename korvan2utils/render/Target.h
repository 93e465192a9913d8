// Anything an effect can be applied to; it says which kind of target it is.
#pragma once

#include "korvan/core/Object.h"
#include "korvan2utils/render/TargetType.h"

namespace Korvan
{
namespace Utils
{

class Target : public Object
{
public:
    virtual ~Target() {}

    // Constant per class: exactly one kind.
    virtual TargetType GetTargetType() = 0;
};

} // namespace Utils
} // namespace Korvan
