// A compiled shader of one stage.
#pragma once

#include "korvan/core/Object.h"

namespace Korvan
{
namespace Graphics
{

class Shader : public Object
{
public:
    Shader() {}
    virtual ~Shader() {}
};

} // namespace Graphics
} // namespace Korvan
