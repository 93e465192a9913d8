// The resource service that opens a zip archive found in the file system as a file system of its own.
#pragma once

#include "korvan2utils/resources/ResourceProxy.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

class ZipLoader : public ResourceProxy::Service
{
public:
    virtual Object* Load(ResourceType type, String descriptor, ResourceProxy* proxy);
    virtual void GetSupportedTypes(Array<ResourceType>* types);
    virtual String GetName();
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
