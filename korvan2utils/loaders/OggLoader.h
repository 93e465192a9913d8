// OggLoader: the resource service that opens Ogg Vorbis files as audio streams.
#pragma once

#include "korvan2utils/resources/ResourceProxy.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

class OggLoader : public ResourceProxy::Service
{
public:
    // A new OggStream over the descriptor's input stream.
    virtual Object* Load(ResourceType type, String descriptor, ResourceProxy* proxy);
    virtual void GetSupportedTypes(Array<ResourceType>* types);
    virtual String GetName();
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
