// TextureLoader: the resource service that answers the general texture type with a 2D, a cube or a 3D
// texture.
#pragma once

#include "korvan2utils/resources/ResourceProxy.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

class TextureLoader : public ResourceProxy::Service
{
public:
    virtual Object* Load(ResourceType type, String descriptor, ResourceProxy* proxy);
    virtual void GetSupportedTypes(Array<ResourceType>* types);
    virtual String GetName();
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
