// TextureCubeLoader: the resource service that builds a cube texture from six face bitmaps, named one by one
// or by a pattern.
#pragma once

#include "korvan2utils/resources/ResourceProxy.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

class TextureCubeLoader : public ResourceProxy::Service
{
public:
    virtual Object* Load(ResourceType type, String descriptor, ResourceProxy* proxy);
    virtual void GetSupportedTypes(Array<ResourceType>* types);
    virtual String GetName();
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
