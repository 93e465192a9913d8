// Zeb: the engine's binary geometry format, read into a Utils::Geometry, and the resource service that
// answers Geometry requests with it.
#pragma once

#include "korvan/graphics/Device.h"
#include "korvan/io/Stream.h"
#include "korvan2utils/render/Geometry.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/resources/ResourceProxy.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

class Zeb : public ResourceProxy::Service
{
public:
    // Opens the descriptor as an input stream through the proxy and reads it from its first byte, on the
    // proxy's graphics device.
    virtual Object* Load(ResourceType type, String descriptor, ResourceProxy* proxy);
    virtual void GetSupportedTypes(Array<ResourceType>* types);
    virtual String GetName();

    // Reads one geometry from where the stream stands and leaves the stream just after it; the caller owns
    // the result. An unknown magic, remap, data type or index type puts the stream back where it was.
    static Geometry* LoadGeometry(Resource<IO::Stream, ResourceTypeInputStream> stream,
                                  Graphics::Device* device);
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
