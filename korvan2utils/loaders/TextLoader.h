// TextLoader: the resource service that reads a whole file as a String object.
#pragma once

#include "korvan2utils/resources/ResourceProxy.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

class TextLoader : public ResourceProxy::Service
{
public:
    virtual Object* Load(ResourceType type, String descriptor, ResourceProxy* proxy);
    virtual void GetSupportedTypes(Array<ResourceType>* types);
    virtual String GetName();
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
