// DefaultResourceProxy: the resource proxy with the engine's standard loader services registered.
#pragma once

#include "korvan2utils/resources/ResourceProxy.h"

namespace Korvan
{
namespace Utils
{

class DefaultResourceProxy : public ResourceProxy
{
public:
    // Registers the standard services in their fixed order; services of one type are asked from the last
    // registered to the first.
    DefaultResourceProxy();
    virtual ~DefaultResourceProxy();
};

} // namespace Utils
} // namespace Korvan
