// COLLADALoader: the resource service that imports COLLADA documents as scenes.
#pragma once

#include "korvan2utils/resources/ResourceProxy.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

class COLLADALoader : public ResourceProxy::Service
{
public:
    // Any XML document asked for as a scene reaches this importer; one of another format fails here, so
    // that the proxy goes on to its next service.
    virtual Object* Load(ResourceType type, String descriptor, ResourceProxy* proxy);
    virtual void GetSupportedTypes(Array<ResourceType>* types);
    virtual String GetName();
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
